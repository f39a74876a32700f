import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { StagedFileView } from '$lib/host/records/files';
import type { TrainingSample, TrainingState } from '$lib/host/records/training';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { controlledServices } from '../../../test/controlled';
import { NETWORK_ERROR } from '../../../test/profiles';
import TrainingView from './TrainingView.svelte';
import type { TrainingServices } from './services';

const schema = {
  reports: [
    { report_kind: 'tireoide', title: 'Tireoide' },
    { report_kind: 'obstetrico1_tri', title: 'Obstétrico 1º trimestre' },
    { report_kind: 'mamas', title: 'Mamas' },
  ],
} as unknown as ReportSchemaDocument;

const id = (n: number) => `00000000-0000-4000-8000-0000000002${String(n).padStart(2, '0')}`;

function sample(n: number, status: string, extra: Partial<TrainingSample> = {}): TrainingSample {
  return {
    id: id(n),
    status,
    mime_type: 'image/jpeg',
    summary: `Amostra ${n}`,
    contributions: [],
    questions: [],
    ...extra,
  };
}

function state(kind: string, samples: TrainingSample[], revision = 0): TrainingState {
  return { id: id(99), report_kind: kind, revision, guide: null, samples };
}

function staged(n: number): StagedFileView {
  return {
    id: id(50 + n),
    fileName: `laudo${n}.pdf`,
    outputBytes: 2000,
    kind: 'pdf',
    width: null,
    height: null,
    pageCount: 1,
    previewDataUrl: null,
  };
}

let fakes: ReturnType<typeof controlledServices<TrainingServices>>['fakes'];

function mount() {
  const made = controlledServices<TrainingServices>([
    'get',
    'pickFiles',
    'upload',
    'discard',
    'file',
    'retry',
    'openPdf',
  ]);
  fakes = made.fakes;
  return render(TrainingView, { schema, services: made.services });
}

const flush = () => vi.advanceTimersByTimeAsync(0);
const button = (name: string | RegExp) => screen.getByRole('button', { name });

async function chooseTireoide(samples: TrainingSample[] = [], revision = 0): Promise<void> {
  await fireEvent.click(button('Tireoide'));
  await flush();
  fakes.get.last().resolve(state('tireoide', samples, revision));
  await flush();
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the kind page', () => {
  it('filters the kinds by title and opens the chosen one', async () => {
    mount();
    await fireEvent.input(screen.getByLabelText('Buscar tipo de laudo'), { target: { value: 'OBST' } });
    expect(screen.getAllByRole('button').map((b) => b.textContent?.trim())).toEqual([
      'Obstétrico 1º trimestre',
    ]);
    await fireEvent.input(screen.getByLabelText('Buscar tipo de laudo'), { target: { value: '' } });
    await chooseTireoide([], 2);
    expect(fakes.get.calls.map((call) => call.args)).toEqual([['tireoide']]);
    expect(screen.getByRole('heading', { name: 'Tireoide' })).toBeInTheDocument();
    expect(screen.getByText('Padrão pronto · versão 2')).toBeInTheDocument();
    expect(
      screen.getByText('Suas amostras adicionadas para esse tipo de laudo aparecerão aqui.'),
    ).toBeInTheDocument();
  });

  it('drops a reply for a kind no longer chosen', async () => {
    mount();
    await fireEvent.click(button('Tireoide'));
    const late = fakes.get.last();
    await fireEvent.click(button('Voltar'));
    await fireEvent.click(button('Mamas'));
    late.resolve(state('tireoide', [sample(1, 'incorporated')], 4));
    await flush();
    expect(screen.getByText('Amostras adicionadas · 0')).toBeInTheDocument();
    expect(screen.queryByText(/versão 4/)).toBeNull();
  });
});

describe('the polling', () => {
  it('asks every 2 s while a sample is pending, then stops asking on the page', async () => {
    mount();
    await chooseTireoide([sample(1, 'processing')]);
    expect(screen.getByText('Aprendendo com as amostras… Você pode sair desta tela.')).toBeInTheDocument();
    await vi.advanceTimersByTimeAsync(1999);
    expect(fakes.get.calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(fakes.get.calls).toHaveLength(2);
    fakes.get.last().resolve(state('tireoide', [sample(1, 'incorporated')], 1));
    await flush();
    expect(screen.getByText('Incorporada')).toBeInTheDocument();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fakes.get.calls).toHaveLength(2);
  });

  it.each([
    ['the kind is left', async () => void (await fireEvent.click(button('Voltar')))],
    ['the screen goes away', async (unmount: () => void) => unmount()],
  ])('stops when %s', async (_case, leave) => {
    const { unmount } = mount();
    await chooseTireoide([sample(1, 'queued')]);
    await leave(unmount);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fakes.get.calls).toHaveLength(1);
  });

  it('shows a failed load with a retry, and drops replies after the screen is gone', async () => {
    const { unmount } = mount();
    await fireEvent.click(button('Tireoide'));
    fakes.get.last().reject(NETWORK_ERROR);
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent(NETWORK_ERROR.message);
    await fireEvent.click(button('Tentar novamente'));
    expect(fakes.get.calls).toHaveLength(2);
    unmount();
    fakes.get.last().resolve(state('tireoide', []));
    await flush();
  });
});

describe('uploading samples', () => {
  it('uploads the picked files for the kind and discards them, failure or not', async () => {
    mount();
    await chooseTireoide();
    await fireEvent.click(button('Arquivos'));
    expect(button(/Enviando amostras…/)).toBeDisabled();
    expect(button('Voltar')).toBeDisabled();
    fakes.pickFiles.last().resolve([staged(1), staged(2)]);
    await flush();
    expect(fakes.upload.last().args).toEqual([[id(51), id(52)], 'tireoide']);
    fakes.upload.last().resolve(state('tireoide', [sample(1, 'queued'), sample(2, 'queued')]));
    await flush();
    expect(fakes.discard.calls.map((call) => call.args)).toEqual([[id(51)], [id(52)]]);
    // The discards are waited for before another upload may start.
    expect(button(/Enviando amostras…/)).toBeDisabled();
    fakes.discard.calls[0]!.reject(NETWORK_ERROR);
    fakes.discard.calls[1]!.resolve(null);
    await flush();
    expect(screen.getByText('Amostras adicionadas · 2')).toBeInTheDocument();
    expect(screen.getAllByText('Na fila')).toHaveLength(2);

    await fireEvent.click(button('Arquivos'));
    fakes.pickFiles.last().resolve([staged(3)]);
    await flush();
    fakes.upload.last().reject({ code: 'invalid_file', message: 'Selecione os arquivos novamente.' });
    await flush();
    expect(fakes.discard.last().args).toEqual([id(53)]);
    fakes.discard.last().resolve(null);
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent('Selecione os arquivos novamente.');
    expect(button('Arquivos')).toBeEnabled();
  });

  it('uploads nothing and shows no error when the dialog is cancelled', async () => {
    mount();
    await chooseTireoide();
    await fireEvent.click(button('Arquivos'));
    fakes.pickFiles.last().resolve([]);
    await flush();
    expect(fakes.upload.calls).toHaveLength(0);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(button('Arquivos')).toBeEnabled();
  });
});

describe('the sample page', () => {
  const taught = sample(1, 'failed', {
    summary: '',
    contributions: [
      { purpose: 'capture', key: 'k', value: 'Volume em mL.', variant: 'default', page: 1, region: [] },
      { purpose: 'layout', key: 'l', value: 'Tópicos.', variant: 'default', page: 2, region: [] },
    ],
    questions: ['A imagem está legível?'],
  });

  it('shows the original image, what the sample taught, and follows the status', async () => {
    mount();
    await chooseTireoide([taught, sample(2, 'processing')]);
    expect(screen.getByText('Amostra preservada para análise.')).toBeInTheDocument();
    await fireEvent.click(screen.getByText('Amostra preservada para análise.'));
    expect(screen.getByRole('heading', { name: 'Referência · Não processada' })).toBeInTheDocument();
    expect(screen.getByText('Abrindo original…')).toBeInTheDocument();
    fakes.file.last().resolve({ mime_type: 'image/png', base64: 'AAAA' });
    await flush();
    expect(screen.getByRole('img', { name: 'Documento original' })).toHaveAttribute(
      'src',
      'data:image/png;base64,AAAA',
    );
    expect(screen.getByText('Página 1 · Leitura dos dados')).toBeInTheDocument();
    expect(screen.getByText('Página 2 · Apresentação')).toBeInTheDocument();
    expect(screen.getByText('A imagem está legível?')).toHaveClass('text-destructive');

    await vi.advanceTimersByTimeAsync(2000);
    fakes.get.last().resolve(state('tireoide', [{ ...taught, status: 'mystery' }, sample(2, 'processing')]));
    await flush();
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent(/^Referência ·$/);
    expect(screen.queryByRole('button', { name: 'Analisar novamente' })).toBeNull();
  });

  it('lets only the newest opening fill the page, and shows a failure', async () => {
    mount();
    await chooseTireoide([sample(1, 'incorporated'), sample(2, 'incorporated')]);
    await fireEvent.click(screen.getByText('Amostra 1'));
    const first = fakes.file.last();
    await fireEvent.click(button('Voltar às amostras'));
    await fireEvent.click(screen.getByText('Amostra 2'));
    first.resolve({ mime_type: 'image/png', base64: 'OLD=' });
    await flush();
    expect(screen.queryByRole('img')).toBeNull();
    fakes.file.last().reject({ code: 'invalid_file', message: 'Referência muito grande.' });
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent('Referência muito grande.');
  });

  // A page as the renderer hands it out, enough for the canvas to draw it.
  function pdfPage() {
    return {
      getViewport: () => ({ width: 100, height: 140 }),
      render: () => ({ promise: Promise.resolve(), cancel: () => undefined }),
    };
  }

  function opened(count: number) {
    const close = vi.fn();
    return { close, value: { pages: Array.from({ length: count }, pdfPage) as never[], close } };
  }

  it('shows the first ten pages of a PDF and lets the document go on the way back', async () => {
    mount();
    await chooseTireoide([sample(1, 'incorporated', { mime_type: 'application/pdf' })]);
    await fireEvent.click(screen.getByText('Amostra 1'));
    fakes.file.last().resolve({ mime_type: 'application/pdf', base64: 'JVBERi0=' });
    await flush();
    expect(fakes.openPdf.last().args).toEqual(['JVBERi0=', 10]);
    const pdf = opened(10);
    fakes.openPdf.last().resolve(pdf.value);
    await flush();
    expect(screen.getAllByRole('img', { name: /^Página \d+ do PDF$/ })).toHaveLength(10);
    await fireEvent.click(button('Voltar às amostras'));
    expect(pdf.close).toHaveBeenCalledOnce();
  });

  it('lets go of a PDF whose opening was overtaken, and shows a renderer failure', async () => {
    const { unmount } = mount();
    await chooseTireoide([sample(1, 'incorporated'), sample(2, 'incorporated')]);
    await fireEvent.click(screen.getByText('Amostra 1'));
    fakes.file.last().resolve({ mime_type: 'application/pdf', base64: 'JVBERi0=' });
    await flush();
    const late = fakes.openPdf.last();
    await fireEvent.click(button('Voltar às amostras'));
    await fireEvent.click(screen.getByText('Amostra 2'));
    const pdf = opened(2);
    late.resolve(pdf.value);
    await flush();
    expect(pdf.close).toHaveBeenCalledOnce();
    expect(screen.queryAllByRole('img')).toHaveLength(0);

    fakes.file.last().resolve({ mime_type: 'application/pdf', base64: 'AAAA' });
    await flush();
    fakes.openPdf.last().reject(new Error('Invalid PDF structure'));
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent('Não foi possível concluir esta ação.');

    await fireEvent.click(button('Voltar às amostras'));
    await fireEvent.click(screen.getByText('Amostra 1'));
    fakes.file.last().resolve({ mime_type: 'application/pdf', base64: 'JVBERi0=' });
    await flush();
    const shown = opened(1);
    fakes.openPdf.last().resolve(shown.value);
    await flush();
    unmount();
    expect(shown.close).toHaveBeenCalledOnce();
  });

  it('shows nothing more than "Abrindo original…" for another type', async () => {
    mount();
    await chooseTireoide([sample(1, 'incorporated')]);
    await fireEvent.click(screen.getByText('Amostra 1'));
    fakes.file.last().resolve({ mime_type: 'application/octet-stream', base64: 'AAAA' });
    await flush();
    expect(screen.getByText('Abrindo original…')).toBeInTheDocument();
    expect(fakes.openPdf.calls).toHaveLength(0);
  });

  it('analyses a failed sample again and returns to the samples', async () => {
    mount();
    await chooseTireoide([taught]);
    await fireEvent.click(screen.getByText('Amostra preservada para análise.'));
    await fireEvent.click(button('Analisar novamente'));
    expect(fakes.retry.last().args).toEqual([taught.id]);
    fakes.retry.last().reject(NETWORK_ERROR);
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent(NETWORK_ERROR.message);
    await fireEvent.click(button('Analisar novamente'));
    fakes.retry.last().resolve({});
    await flush();
    expect(screen.getByText('Amostras adicionadas · 1')).toBeInTheDocument();
    expect(fakes.get.calls).toHaveLength(2);
  });
});

describe('answers that arrive late', () => {
  it('sends no poll while the previous one is unanswered, and keeps the newest state', async () => {
    mount();
    await chooseTireoide([sample(1, 'processing')]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(fakes.get.calls).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(6000);
    expect(fakes.get.calls).toHaveLength(2);
    fakes.get.last().resolve(state('tireoide', [sample(1, 'processing')]));
    await flush();
    await vi.advanceTimersByTimeAsync(2000);
    expect(fakes.get.calls).toHaveLength(3);
  });

  it('keeps an upload’s new samples over a poll sent before it', async () => {
    mount();
    await chooseTireoide([sample(1, 'processing')]);
    await vi.advanceTimersByTimeAsync(2000);
    const poll = fakes.get.last();
    await fireEvent.click(button('Arquivos'));
    fakes.pickFiles.last().resolve([staged(1)]);
    await flush();
    fakes.upload.last().resolve(state('tireoide', [sample(1, 'processing'), sample(2, 'queued')]));
    await flush();
    poll.resolve(state('tireoide', [sample(1, 'incorporated')]));
    await flush();
    expect(screen.getByText('Amostras adicionadas · 2')).toBeInTheDocument();
  });

  it('uploads nothing picked after the screen has gone, and lets the files go', async () => {
    const { unmount } = mount();
    await chooseTireoide();
    await fireEvent.click(button('Arquivos'));
    unmount();
    fakes.pickFiles.last().resolve([staged(1), staged(2)]);
    await flush();
    expect(fakes.upload.calls).toHaveLength(0);
    expect(fakes.discard.calls.map((call) => call.args)).toEqual([[id(51)], [id(52)]]);
  });

  it('lets a late "Analisar novamente" leave another sample open', async () => {
    mount();
    const failed = sample(1, 'failed');
    await chooseTireoide([failed, sample(2, 'incorporated')]);
    await fireEvent.click(screen.getByText('Amostra 1'));
    await fireEvent.click(button('Analisar novamente'));
    await fireEvent.click(button('Voltar às amostras'));
    await fireEvent.click(screen.getByText('Amostra 2'));
    fakes.retry.last().resolve({});
    await flush();
    expect(screen.getByRole('heading', { name: /^Referência · Incorporada/ })).toBeInTheDocument();
    expect(fakes.get.calls).toHaveLength(1);
  });

  it('ends an upload during which a sample was analysed again, then asks for the state after both', async () => {
    mount();
    await chooseTireoide([sample(1, 'failed')]);
    await fireEvent.click(button('Arquivos'));
    fakes.pickFiles.last().resolve([staged(1)]);
    await flush();
    const upload = fakes.upload.last();
    await fireEvent.click(screen.getByText('Amostra 1'));
    await fireEvent.click(button('Analisar novamente'));
    fakes.retry.last().resolve({});
    await flush();
    // The retried sample's state, answered while the upload is still out.
    expect(fakes.get.calls).toHaveLength(2);
    fakes.get.last().resolve(state('tireoide', [sample(1, 'queued')]));
    await flush();

    upload.resolve(state('tireoide', [sample(1, 'failed'), sample(2, 'queued')]));
    await flush();
    fakes.discard.last().resolve(null);
    await flush();
    expect(button('Arquivos')).toBeEnabled();
    expect(button('Voltar')).toBeEnabled();
    expect(screen.getAllByText('Não processada')).toHaveLength(1);
    // That answer may not have seen the upload: the state is asked for again.
    expect(fakes.get.calls).toHaveLength(3);
    fakes.get.last().resolve(state('tireoide', [sample(1, 'processing'), sample(2, 'queued')]));
    await flush();
    expect(screen.getByText('Analisando')).toBeInTheDocument();
    expect(screen.getByText('Na fila')).toBeInTheDocument();
    // And the polling goes on.
    await vi.advanceTimersByTimeAsync(2000);
    expect(fakes.get.calls).toHaveLength(4);
  });
});
