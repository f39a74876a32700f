import { readdirSync, readFileSync } from 'node:fs';

function read(path: string): string | null {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
}

/**
 * The largest resident set, in bytes, among the processes descended from
 * `root` whose name begins with `name` (the kernel keeps 15 characters of it):
 * the web process of a browser this test started, never another's.
 */
export function descendantResidentBytes(root: number, name: string): number | null {
  const parents = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/u.test(entry)) continue;
    const stat = read(`/proc/${entry}/stat`);
    // The name stands in parentheses and may hold spaces: the parent comes after its closing one.
    const after = stat?.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (after !== undefined) parents.set(Number(entry), Number(after[1]));
  }
  const descends = (pid: number): boolean => {
    for (let at = parents.get(pid); at !== undefined && at > 1; at = parents.get(at))
      if (at === root) return true;
    return false;
  };
  let largest: number | null = null;
  for (const pid of parents.keys()) {
    if (!(read(`/proc/${pid}/comm`) ?? '').startsWith(name.slice(0, 15)) || !descends(pid)) continue;
    const rss = /VmRSS:\s+(\d+) kB/u.exec(read(`/proc/${pid}/status`) ?? '');
    if (rss !== null) largest = Math.max(largest ?? 0, Number(rss[1]) * 1024);
  }
  return largest;
}
