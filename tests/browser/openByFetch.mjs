// Plays the system browser in the desktop sign-in: fetches the address the
// host opens and follows its redirects to the host's loopback listener.
await fetch(process.argv[2]).catch(() => {});
