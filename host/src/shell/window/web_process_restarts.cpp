/*
 * Decides, when the web process ends, between another reload and giving up for good. Reload times
 * sit in a queue, oldest first, which is trimmed before it is counted. The cause is noted in the
 * page keep before the page loads again; giving up sets a flag that makes later calls do nothing.
 */
#include "shell/window/web_process_restarts.hpp"

namespace quillora::shell {

std::string WebProcessRestarts::lost_message(WebProcessEnd end) {
  const std::string what = end == WebProcessEnd::memory_limit
                               ? "ultrapassou o limite de memória e foi encerrado"
                               : "terminou inesperadamente";
  return "O processo que mostra as telas do Quillora " + what +
         " várias vezes seguidas, e a janela não pôde ser carregada de novo. Feche o Quillora e abra-o "
         "novamente. O laudo aberto que não foi emitido não pôde ser guardado; um laudo cuja emissão "
         "estava em andamento pode ter sido emitido: confira o “Histórico”.";
}

void WebProcessRestarts::ended(WebProcessEnd end, ReloadablePage& page, Clock::time_point now) {
  if (lost_) return;
  while (!reloads_.empty() && now - reloads_.front() >= kSpan) reloads_.pop_front();
  // After reloads at 0, 30 and 60 s, an end at 100 s finds three entries and gives up. At 125 s
  // the first entry would have expired, leaving two, and the page would load again.
  if (reloads_.size() >= kReloads) {
    lost_ = true;
    keep_.drop();
    page.show_page_lost(lost_message(end));
    return;
  }
  reloads_.push_back(now);
  keep_.note_restart(end == WebProcessEnd::memory_limit ? PageRestart::web_process_memory
                                                        : PageRestart::web_process_crashed);
  page.load_page_again();
}

}  // namespace quillora::shell
