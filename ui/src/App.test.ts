import { render, screen } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import App from './App.svelte';

describe('App', () => {
  it('mounts and says in Portuguese that it is loading', () => {
    render(App);
    expect(screen.getByRole('status')).toHaveTextContent('Carregando o Quillora…');
  });
});
