#pragma once
// The world of one row of the fault matrix: the demo service on loopback with the row's fault
// scripted into the route that its command reaches, and the host as the program builds it
// (AppState, every command registered, through the dispatcher as the page calls them) with
// short time limits, the demo's seeded doctor signed in, and a second session of hers that
// reads her ledger, so that charges are counted by the service and not by the host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_state.hpp"
#include "commands/dispatcher.hpp"
#include "dictation/dictation_fixture.hpp"
#include "dictation/loop_clock.hpp"
#include "fake_service/server.hpp"
#include "support/dispatch.hpp"

namespace quillora::testing {

using Json = nlohmann::json;

struct Route {
  std::string method, path;
};

// What the command answered, and for start_dictation the events it sent on the way.
struct RowAnswer {
  bool ok = false;
  Json answer;
  std::vector<Json> events;
};

class FaultWorld {
 public:
  explicit FaultWorld(Json row) : row_(std::move(row)) {}
  ~FaultWorld();
  FaultWorld(const FaultWorld&) = delete;
  FaultWorld& operator=(const FaultWorld&) = delete;

  // Builds everything and scripts the fault; check HasFatalFailure afterwards.
  void open();
  // The row's command, through the dispatcher the fault concerns.
  RowAnswer run();
  // generate_report once more with the same emission id, the fault gone; `edited` changes one
  // character of the conclusion, as a correction after the failure would.
  RowAnswer retry(bool edited = false);

  long charges();                 // debits in the doctor's ledger since the world opened
  std::size_t requests() const;   // requests that reached the command's route
  std::size_t refreshes() const;  // token refreshes sent to the service
  bool session_cleared() const;   // no access token in memory and none stored
  bool has_session() const;

 private:
  const Json& fault() const { return row_["fault"]; }
  std::string command() const { return row_["command"].get<std::string>(); }
  void open_store();
  void sign_in();
  void prepare_command();
  void script_fault();
  void script_dictation(const std::string& kind);
  void throw_after_sending();
  // A second host whose address does not answer, or whose service it does not trust, with
  // the same signed-in session.
  void open_elsewhere(const std::string& kind);
  Json arguments(bool for_the_fault, bool edited = false) const;
  RowAnswer call(Dispatcher& dispatcher, const Json& args);
  RowAnswer dictate();
  Json ok(const std::string& name, const Json& args);

  Json row_;
  Route route_;
  fake::Handler route_handler_;
  std::string access_token_, refresh_token_, auditor_token_;
  std::string clinic_id_, report_id_;
  Json generation_;
  long debits_at_start_ = 0;

  std::unique_ptr<fake::Server> server_;
  std::unique_ptr<fake::Server> elsewhere_server_;
  std::shared_ptr<SecureStore> store_;
  std::shared_ptr<ManualLoopClock> clock_ = std::make_shared<ManualLoopClock>();
  dictation_tests::ScriptedMicrophone microphone_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<AppState> elsewhere_state_;
  TaskPool pool_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<Dispatcher> elsewhere_;
};

}  // namespace quillora::testing
