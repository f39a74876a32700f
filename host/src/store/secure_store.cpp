/*
 * Builds the errors a credential store can return. They share one code, so a caller that branches
 * on the code sees a single kind of failure; only the message separates reading, writing,
 * removing, an unavailable store and one that gave no answer.
 */
#include "store/secure_store.hpp"

namespace quillora::store_errors {

CommandError unavailable() {
  return {"secure_store_unavailable",
          "O cofre seguro do sistema não está disponível. Configure-o antes de entrar."};
}
CommandError read_failed() {
  return {"secure_store_unavailable", "Não foi possível ler a sessão no cofre seguro do sistema."};
}
CommandError write_failed() {
  return {"secure_store_unavailable", "Não foi possível proteger a sessão no cofre seguro do sistema."};
}
CommandError remove_failed() {
  return {"secure_store_unavailable", "Não foi possível remover a sessão do cofre seguro do sistema."};
}
CommandError not_responding() {
  return {"secure_store_unavailable", "O cofre seguro do sistema não respondeu. Tente novamente."};
}

}  // namespace quillora::store_errors
