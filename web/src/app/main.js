// Placeholder boot: the desktop edition is recognised by the page's protocol.
const desktop = location.protocol === 'mwapp:' || location.hostname === 'mwapp.localhost';
const note = document.getElementById('mw-boot-note');
if (note) note.textContent = desktop ? 'The front end is starting (desktop edition)…' : 'The front end is starting…';
