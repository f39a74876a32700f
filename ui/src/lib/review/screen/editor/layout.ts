/** How the physician's trained style guide lays the paper out. */
export interface LayoutPreferences {
  heading_alignment: 'left' | 'center';
  heading_underline: boolean;
  body_alignment: 'left' | 'justify';
  paragraph_spacing: 'compact' | 'normal';
  heading_color: 'black' | 'blue';
}

export const DEFAULT_LAYOUT: Readonly<LayoutPreferences> = Object.freeze({
  heading_alignment: 'left',
  heading_underline: false,
  body_alignment: 'left',
  paragraph_spacing: 'normal',
  heading_color: 'blue',
});

export const HEADING_COLORS = { black: '#111827', blue: '#193457' } as const;

/** The paper's variables for a layout, which `paper.css` reads. */
export function paperStyle(layout: LayoutPreferences): string {
  return [
    `--paper-heading-align:${layout.heading_alignment}`,
    `--paper-heading-color:${HEADING_COLORS[layout.heading_color]}`,
    `--paper-heading-decoration:${layout.heading_underline ? 'underline' : 'none'}`,
    `--paper-body-align:${layout.body_alignment}`,
    `--paper-line-height:${layout.paragraph_spacing === 'compact' ? 1.35 : 1.55}`,
  ].join(';');
}

const ONE_OF: { [K in keyof LayoutPreferences]: readonly LayoutPreferences[K][] } = {
  heading_alignment: ['left', 'center'],
  heading_underline: [true, false],
  body_alignment: ['left', 'justify'],
  paragraph_spacing: ['compact', 'normal'],
  heading_color: ['black', 'blue'],
};

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The layout of a style guide text; anything but a complete version-1 layout gives the defaults. */
export function parseLayoutPreferences(styleGuide: string | null | undefined): LayoutPreferences {
  if (typeof styleGuide !== 'string') return { ...DEFAULT_LAYOUT };
  let guide: unknown;
  try {
    guide = JSON.parse(styleGuide);
  } catch {
    return { ...DEFAULT_LAYOUT };
  }
  if (!isObject(guide) || guide.training_version !== 1 || !isObject(guide.layout))
    return { ...DEFAULT_LAYOUT };
  const layout = guide.layout;
  for (const [key, allowed] of Object.entries(ONE_OF)) {
    if (!(allowed as readonly unknown[]).includes(layout[key])) return { ...DEFAULT_LAYOUT };
  }
  return {
    heading_alignment: layout.heading_alignment as LayoutPreferences['heading_alignment'],
    heading_underline: layout.heading_underline as boolean,
    body_alignment: layout.body_alignment as LayoutPreferences['body_alignment'],
    paragraph_spacing: layout.paragraph_spacing as LayoutPreferences['paragraph_spacing'],
    heading_color: layout.heading_color as LayoutPreferences['heading_color'],
  };
}
