import { cn } from '$lib/utils';

export type ButtonVariant = 'default' | 'outline' | 'secondary' | 'ghost' | 'destructive' | 'link';
export type ButtonSize = 'default' | 'sm' | 'lg' | 'icon';

const BUTTON_BASE =
  'focus-ring inline-flex shrink-0 cursor-pointer items-center justify-center gap-2 rounded-md text-sm font-medium whitespace-nowrap transition-colors disabled:pointer-events-none disabled:opacity-50 aria-disabled:pointer-events-none aria-disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0';

const BUTTON_VARIANTS: Record<ButtonVariant, string> = {
  default: 'bg-primary text-primary-foreground shadow-xs hover:bg-primary/90',
  outline: 'border border-border bg-background text-foreground shadow-xs hover:bg-accent',
  secondary: 'bg-secondary text-secondary-foreground hover:bg-secondary/80',
  ghost: 'text-foreground hover:bg-accent',
  destructive: 'bg-destructive text-white shadow-xs hover:bg-destructive/90',
  link: 'text-foreground underline-offset-4 hover:underline',
};

const BUTTON_SIZES: Record<ButtonSize, string> = {
  default: 'h-10 px-4 [&_svg]:size-4',
  sm: 'h-8 px-3 text-[0.8125rem] [&_svg]:size-3.5',
  lg: 'h-11 px-5 text-[0.9375rem] [&_svg]:size-4',
  icon: 'size-10 [&_svg]:size-4',
};

export function buttonClass(
  variant: ButtonVariant = 'default',
  size: ButtonSize = 'default',
  extra?: string,
): string {
  return cn(BUTTON_BASE, BUTTON_VARIANTS[variant], BUTTON_SIZES[size], extra);
}

/** Text inputs and native selects share one look. */
export const FIELD_CLASS =
  'focus-ring flex h-10 w-full min-w-0 rounded-md border border-input bg-background px-3 text-[0.9375rem] text-foreground shadow-xs transition-colors placeholder:text-muted-foreground disabled:cursor-not-allowed disabled:bg-muted/60 disabled:opacity-70 aria-invalid:border-destructive';

export const LABEL_CLASS = 'text-sm font-medium text-foreground';
