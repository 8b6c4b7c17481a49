// An element that takes a spell number dragged within the page. It takes
// the drag on dragenter as well as on dragover: WebKit asks only the
// element the pointer has just entered (by its dragenter) whether it takes
// the drop, so a button let go before the next move would drop nowhere.
// open (): whether it takes a drop now; drop (text): the dragged text.
export function dropTarget(el, { open = () => true, drop }) {
  const take = (e) => {
    if (!open()) return;
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
  };
  el.addEventListener('dragenter', take);
  el.addEventListener('dragover', take);
  el.addEventListener('drop', (e) => {
    e.preventDefault();
    drop(e.dataTransfer?.getData('text/plain') ?? '');
  });
}
