/** What the page test sets and reads of the editor under test. */
export const harness = $state({
  text: '',
  changes: [] as string[],
  disabled: false,
});
