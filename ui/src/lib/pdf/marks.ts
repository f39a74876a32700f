// Marks on the page's performance timeline along a PDF's opening: the viewer shown, the document
// read by the renderer, its first page drawn, and that page painted on screen. The window walk that measures how soon a copy
// shows reads them; only the latest of each is kept.
export const PDF_MARKS = {
  viewer: 'pdf-viewer-shown',
  document: 'pdf-document-read',
  firstPage: 'pdf-first-page-drawn',
  firstPageShown: 'pdf-first-page-shown',
} as const;

export function markPdf(name: (typeof PDF_MARKS)[keyof typeof PDF_MARKS]): void {
  performance.clearMarks(name);
  performance.mark(name);
}
