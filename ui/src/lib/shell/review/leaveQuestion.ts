import type { LeaveReason, LeaveStanding } from './reviewKeeper.svelte';

/** What the physician reads before the open review is closed, and the choices offered. */
export interface LeaveQuestion {
  title: string;
  description: string;
  cancelLabel: string;
  /** None while the emission runs: the way out waits for its answer. */
  confirmLabel: string | null;
}

const STAY = 'Continuar a conferência';

const CONFIRM: Record<LeaveReason['kind'], string> = {
  rectify: 'Descartar e retificar',
  back: 'Sair da conferência',
  signOut: 'Sair da conta',
};

const AFTER_THE_ANSWER: Record<LeaveReason['kind'], string> = {
  rectify: 'a retificação será aberta',
  back: 'a conferência será fechada',
  signOut: 'a sessão será encerrada',
};

/** The question for leaving the review for `reason` while its emission stands as it does. */
export function leaveQuestion(reason: LeaveReason, standing: LeaveStanding): LeaveQuestion {
  if (standing === 'running') {
    return {
      title: 'Emissão em andamento',
      description: `O Quillora está emitindo o laudo desta conferência. Aguarde a resposta: se o laudo for emitido, ${AFTER_THE_ANSWER[reason.kind]} em seguida; se a emissão não se confirmar, você decide antes de sair.`,
      cancelLabel: STAY,
      confirmLabel: null,
    };
  }
  if (standing === 'refused') {
    return {
      title: 'O laudo não foi emitido',
      description: `A emissão deste laudo foi recusada, e o motivo está na conferência: o laudo não foi emitido nem cobrado. Se sair agora, ${AFTER_THE_ANSWER[reason.kind]} e o que foi feito nesta conferência será descartado.`,
      cancelLabel: STAY,
      confirmLabel: CONFIRM[reason.kind],
    };
  }
  if (standing === 'unknown') {
    return {
      title: 'O laudo pode já ter sido emitido',
      description:
        'Não foi possível confirmar a emissão deste laudo: ele pode já ter sido emitido e cobrado. O “Histórico” mostra se foi. Se sair desta conferência e emitir o laudo de novo, a nova emissão será cobrada outra vez.',
      cancelLabel: STAY,
      confirmLabel: CONFIRM[reason.kind],
    };
  }
  if (standing === 'issuedEarlier') {
    return {
      title: 'Este laudo já foi emitido',
      description:
        'O laudo desta conferência já foi emitido e cobrado, e está no “Histórico”. As correções feitas depois dele não foram emitidas e serão descartadas ao sair; para corrigir o laudo emitido, retifique-o a partir do “Histórico”.',
      cancelLabel: STAY,
      confirmLabel: CONFIRM[reason.kind],
    };
  }
  return {
    title: 'Descartar a conferência em andamento?',
    description:
      'Há um laudo em conferência que ainda não foi emitido. Ao retificar outro laudo, essa conferência e os arquivos do exame anexados a ela serão descartados.',
    cancelLabel: STAY,
    confirmLabel: CONFIRM[reason.kind],
  };
}
