import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import PhoneInput from './PhoneInput.svelte';

function field(): HTMLInputElement {
  return screen.getByPlaceholderText('(41) 99999-9999') as HTMLInputElement;
}

/** Puts raw text in the field with the caret at "|", as typing or pasting leaves it, and fires input. */
function enter(marked: string): void {
  const input = field();
  const caret = marked.includes('|') ? marked.indexOf('|') : marked.replace('|', '').length;
  input.value = marked.replace('|', '');
  input.setSelectionRange(caret, caret);
  fireEvent.input(input);
}

describe('PhoneInput', () => {
  it.each([
    ['a pasted number with the country code', '+55 (41) 99999-9999|', '41999999999', '(41) 99999-9999', 15],
    ['a 12-digit number beginning with 55', '554199998888|', '55419999888', '(55) 41999-9888', 15],
    ['a digit typed in the middle keeps the caret after it', '(41) 98|999', '4198999', '(41) 98999', 7],
    ['a letter is dropped and the caret stays put', '(41) 9x|', '419', '(41) 9', 6],
    [
      'a removed hyphen is put back before the caret',
      '(41) 99999|9999',
      '41999999999',
      '(41) 99999-9999',
      10,
    ],
    ['clearing the field', '|', '', '', 0],
    ['a long-distance number with its trunk zero', '041 98765-4321|', '41987654321', '(41) 98765-4321', 15],
  ])('%s', (_label, marked, digits, shown, caret) => {
    let value = '';
    render(PhoneInput, {
      get value() {
        return value;
      },
      set value(next: string) {
        value = next;
      },
    });
    enter(marked);
    expect(value).toBe(digits);
    expect(field().value).toBe(shown);
    expect(field().selectionStart).toBe(caret);
  });

  it('is a national telephone field', () => {
    render(PhoneInput, { value: '41999999999' });
    expect(field()).toHaveValue('(41) 99999-9999');
    expect(field()).toHaveAttribute('id', 'login-phone');
    expect(field()).toHaveAttribute('type', 'tel');
    expect(field()).toHaveAttribute('inputmode', 'tel');
    expect(field()).toHaveAttribute('autocomplete', 'tel-national');
  });

  it('says why a number it cannot use is refused, and stops once it can', async () => {
    let value = '';
    render(PhoneInput, {
      get value() {
        return value;
      },
      set value(next: string) {
        value = next;
      },
      describedby: 'login-wait',
    });
    enter('4133334444|');
    expect(screen.queryByText(/celular/)).toBeNull();
    await fireEvent.blur(field());
    const problem = screen.getByText('Use um número de celular: o DDD e 9 dígitos, começando com 9.');
    expect(field()).toHaveAttribute('aria-invalid', 'true');
    expect(field().getAttribute('aria-describedby')).toBe(`login-wait ${problem.id}`);
    await fireEvent.focus(field());
    enter('41933334444|');
    expect(screen.queryByText(/Use um número/)).toBeNull();
    expect(field().getAttribute('aria-describedby')).toBe('login-wait');
  });
});
