// Placeholder boot until the app shell lands: it only tells which edition runs.
// The desktop edition is recognised by its origin: the mwapp scheme, or the
// mwapp.localhost host name through which the web view presents it.
const desktop = location.protocol === 'mwapp:' || location.hostname === 'mwapp.localhost';
document.body.dataset.mwEdition = desktop ? 'desktop' : 'browser';
const note = document.getElementById('mw-boot-note');
if (note) note.textContent = desktop ? 'The front end is starting (desktop edition)…' : 'The front end is starting…';
