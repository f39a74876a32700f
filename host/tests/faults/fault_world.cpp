/*
 * Builds the world of one matrix row: a fake server with the demo service, a token store, the app
 * state and a dispatcher, then brings the row's fault on one command. open() must go in its order,
 * since signing in and preparing the command need routes that still answer well, and
 * script_fault() spoils them last. run() uses the main dispatcher, or a second one when the fault
 * lies in the connection itself. retry() goes to the main one after putting the route's own
 * handler back, and counts and charges are read from the main server.
 */
#include "faults/fault_world.hpp"
#include "app/app_state.hpp"

#include <atomic>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>

#include "api/session.hpp"
#include "app/register_all.hpp"
#include "demo_service.hpp"
#include "dictation/dictation_commands.hpp"
#include "store/secret_service_store.hpp"
#include "support/keyring_lock.hpp"
#include "support/memory_store.hpp"
#include "support/pdf_store_access.hpp"
#include "util/uuid.hpp"
#include "workflow/report_generation.hpp"

namespace quillora::testing {

namespace {

using namespace std::chrono_literals;

// Loopback with room for a busy machine, yet every limit a row waits for ends in seconds.
http::Settings matrix_settings() {
  // The 30 s stalls scripted below outlast all three limits, so it is the host that gives up, not
  // the fake server that recovers.
  http::Settings s = default_http_settings();
  s.connect_timeout = http::Milliseconds(2000);
  s.read_timeout = http::Milliseconds(2000);
  s.total_timeout = http::Milliseconds(5000);
  return s;
}

const Json kContext = {
    {"report_kind", "tireoide"}, {"patient_id", "p-9"}, {"patient_name", "Maria Clara Dias"}};
// The last character must stay a single byte: arguments() removes it with pop_back() to make the
// edited text, and half of an accented letter would be invalid UTF-8 in the JSON.
constexpr const char* kConclusion = "Tireoide de dimensões normais.";

// The result serves both to replace the handler and to count requests, so the ids must be known
// before this is called. A command not named here falls through to the refresh route.
Route route_of(const std::string& command, const std::string& clinic_id, const std::string& report_id) {
  if (command == "validate_report") return {"POST", "/validate-report"};
  if (command == "generate_report") return {"POST", "/generate-report"};
  if (command == "get_clinic_logo") return {"GET", "/me/clinics/" + clinic_id + "/logo"};
  if (command == "training_file") return {"GET", "/me/training-samples/" + report_id + "/file"};
  if (command == "open_report_pdf") return {"GET", "/reports/" + report_id + "/pdf"};
  if (command == "get_report_schema") return {"GET", "/report-schema"};
  if (command == "start_dictation") return {"GET", "/me/dictation"};
  return {"POST", "/auth/refresh"};  // bootstrap_session
}

// The route still does its work (a report is issued and charged); only its reply is spoilt.
fake::Handler spoilt(fake::Handler inner, const Json& fault) {
  const std::string kind = fault["kind"].get<std::string>();
  // The two 401 kinds answer without calling inner, so a request refused here issues and charges
  // nothing.
  if (kind == "unauthorized_always") {
    return [](const fake::Request&) { return fake::Reply::json(401, ""); };
  }
  if (kind == "unauthorized_once") {
    // Held by pointer so that copies of the handler share one flag. exchange() returns false to
    // the first request alone, even when two arrive together, so exactly one gets the 401.
    auto refused = std::make_shared<std::atomic<bool>>(false);
    return [inner, refused](const fake::Request& request) {
      if (!refused->exchange(true)) return fake::Reply::json(401, "");
      return inner(request);
    };
  }
  return [inner, fault, kind](const fake::Request& request) {
    fake::Reply reply = inner(request);
    if (kind == "stall_before_headers") {
      reply.delay = 30s;
    } else if (kind == "stall_mid_body" || kind == "drop_mid_body") {
      // A body of 1000 bytes stops after 500. Both kinds cut at the same place and differ only in
      // the wait that follows, 30 s or none.
      reply.stall_after_body_bytes = reply.body.size() / 2;
      reply.stall_for = kind == "stall_mid_body" ? 30s : 0ms;
    } else if (kind == "drop_after_headers") {
      reply.stall_after_headers = true;
      reply.stall_for = 0ms;
    } else if (kind == "drop") {
      // inner has already run, so a report may be issued and charged although the host receives no
      // reply at all.
      reply = fake::Reply{};
      reply.drop_connection = true;
    } else if (kind == "header") {
      const std::string name = fault["name"].get<std::string>();
      // Only a header the reply already carries is changed; none is added when the name is
      // missing.
      for (auto& [header, value] : reply.headers)
        if (header == name) value = fault["value"].get<std::string>();
    } else if (kind == "trickle") {
      reply.trickle_every = 100ms;
    } else if (kind == "reply") {
      reply = fake::Reply::text(fault["status"].get<int>(), fault["body"].get<std::string>(),
                                fault["content_type"].get<std::string>());
    } else if (kind == "oversized") {
      const std::string type = fault["content_type"].get<std::string>();
      // Integer division keeps any 2xx reply, as 204 / 100 is 2, while a 404 gives 4 and becomes
      // an empty 200. The size is then the reason to refuse, not the status.
      if (reply.status / 100 != 2) reply = fake::Reply::text(200, "", type);
      if (type == "application/pdf" && !reply.body.starts_with("%PDF-")) reply.body = "%PDF-1.4\n";
      // Spaces after a JSON value keep it valid, so padding spoils nothing but the length. A body
      // already longer than the row's size would be cut to it.
      reply.body.resize(fault["bytes"].get<std::size_t>(), ' ');
    }
    return reply;
  };
}

long debits(const Json& ledger) {
  // Entries are counted, not amounts: a ledger with two debits and one credit gives 2.
  long count = 0;
  for (const auto& entry : ledger) count += entry.value("kind", "") == "debit" ? 1 : 0;
  return count;
}

}  // namespace

FaultWorld::~FaultWorld() {
  // Tasks in the pool use the state and the other members, so a running dictation is stopped and
  // the pool drained before any member is destroyed. state_ is null when open() failed early.
  if (state_) stop_active_dictation(state_->dictation, true);
  pool_.wait_idle();
}

void FaultWorld::open() {
  const std::string kind = fault()["kind"].get<std::string>();
  // With only 4096 bytes to receive into, a service that stops reading soon fills up, and the
  // session's sends block as dictate() expects.
  server_ = std::make_unique<fake::Server>(
      fake::Server::Options{.receive_buffer_bytes = kind == "ws_stop_reading" ? 4096 : 0});
  fake::demo::install_demo_service(*server_);
  // A fatal assertion returns only from the helper it is in. The wrapper makes open() return too,
  // before later steps use something that was never set up.
  ASSERT_NO_FATAL_FAILURE(open_store());
  auto state = AppState::create(server_->base_url(), store_, matrix_settings());
  ASSERT_TRUE(state.ok()) << state.error().message;
  state_ = std::move(state).value();
  dispatcher_ = std::make_unique<Dispatcher>(pool_);
  register_all_commands(*dispatcher_, *state_);
  // The microphone is scripted and the session's clock is the test's; the opening keeps a
  // real, shortened limit.
  register_dictation_commands(*dispatcher_,
                              {*state_->api, state_->dictation, {1000ms, clock_, microphone_.runner()}});
  ASSERT_NO_FATAL_FAILURE(sign_in());
  ASSERT_NO_FATAL_FAILURE(prepare_command());
  ASSERT_NO_FATAL_FAILURE(script_fault());
}

void FaultWorld::open_store() {
  const std::string store = fault().value("store", "memory");
  if (store == "memory") {
    store_ = std::make_shared<MemoryStore>();
    return;
  }
  if (store == "absent") {
    // A desktop session without a Secret Service: a bus where nothing provides it, or no bus.
    if (const char* bare = std::getenv("QUILLORA_TEST_BARE_BUS")) {
      setenv("DBUS_SESSION_BUS_ADDRESS", bare, 1);
    } else {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      // With no bus address set, a client may still find the bus in the runtime folder, so that is
      // pointed at a folder that does not exist.
      setenv("XDG_RUNTIME_DIR", "/nonexistent-quillora-test", 1);
    }
    store_ = std::make_shared<SecretServiceStore>();
    return;
  }
  const char* lockable = std::getenv("QUILLORA_TEST_LOCKABLE_BUS");
  ASSERT_NE(lockable, nullptr) << "the row needs the lockable keyring of scripts/with-test-services.sh";
  setenv("DBUS_SESSION_BUS_ADDRESS", lockable, 1);
  // The environment must name the lockable bus before the store is used, and the token must be
  // saved before the lock, so that there is something behind it.
  store_ = std::make_shared<SecretServiceStore>();
  (void)store_->save("held-behind-the-lock");  // refused when another test locked it already
  ASSERT_NO_FATAL_FAILURE(lock_default_collection(lockable));
}

void FaultWorld::sign_in() {
  // The lambda returns a value, where fatal assertions cannot be used. It records the failure and
  // returns an empty session, which the check of access_token_ below turns into a stop.
  const auto login = [this] {
    auto reply =
        state_->api->send_plain(http::Method::Post, "auth/login-crm",
                                R"({"access_code":"ABCD1234","crm":"123456","crm_uf":"SP"})", std::nullopt);
    if (!reply) {
      ADD_FAILURE() << reply.error().message;
      return SessionWire{};
    }
    auto session = decode_session(*reply);
    if (!session) {
      ADD_FAILURE() << session.error().message;
      return SessionWire{};
    }
    return *session;
  };
  const SessionWire session = login();
  access_token_ = session.access_token;
  refresh_token_ = session.refresh_token;
  // A second login gives the ledger reads a token of their own, so charges() does not depend on
  // the session the fault may clear.
  auditor_token_ = login().access_token;
  ASSERT_FALSE(access_token_.empty());
  // Only the memory store is given the refresh token; for a Secret Service store the cast gives
  // null and nothing is saved here.
  if (auto* memory = dynamic_cast<MemoryStore*>(store_.get())) memory->set_token(refresh_token_);
  // bootstrap_session has to open the session itself from the stored token, so it starts without
  // one.
  if (command() != "bootstrap_session") state_->api->begin_session(access_token_);
  // charges() subtracts debits_at_start_, so this first call needs it to be zero still. With 3
  // debits now and 4 after the command, later calls give 1.
  debits_at_start_ = charges();
}

Json FaultWorld::ok(const std::string& name, const Json& args) {
  // A failed call is recorded and gives null, so a caller that reads a string from the result
  // throws.
  const Answer answer = testing::call(*dispatcher_, name, args.dump());
  EXPECT_TRUE(answer.ok) << name << ": " << answer.json;
  return answer.ok ? Json::parse(answer.json) : Json();
}

void FaultWorld::prepare_command() {
  const std::string name = command();
  if (name == "validate_report" || name == "generate_report" || name == "get_clinic_logo") {
    clinic_id_ = ok("get_me", Json::object())["clinic"]["id"].get<std::string>();
  }
  if (name == "open_report_pdf") {
    report_id_ = ok("get_report_history", Json::object())["reports"][0]["id"].get<std::string>();
  }
  // A random id names no sample made by this setup. Where the service answers it with an error,
  // the "oversized" fault still makes a 200 of it.
  if (name == "training_file") report_id_ = Uuid::random_v4().to_string();
  if (name == "generate_report") {
    // A picture read by the service, as the review holds it before the emission.
    const Uuid file = Uuid::random_v4();
    state_->staged_files.insert_all(
        {{file, StagedFile{"\xFF\xD8\xFF\xE0" + std::string(4096, 'j'), "planilha.jpg", "image/jpeg"}}});
    const Json read = ok("process_worksheet", {{"ids", {file.to_string()}}, {"context", kContext}});
    // Kept in a member so that run() and retry() send the same emission id. The reading and its
    // original start out equal, as in a review where nothing was corrected.
    generation_ = {{"emission_id", Uuid::random_v4().to_string()},
                   {"context", kContext},
                   {"extracted", read["extracted"]},
                   {"extracted_original", read["extracted"]},
                   {"extraction_proof", read["extraction_proof"]},
                   {"conclusion_override", kConclusion},
                   {"clinic_id", clinic_id_}};
  }
  route_ = route_of(name, clinic_id_, report_id_);
}

void FaultWorld::script_fault() {
  const std::string kind = fault()["kind"].get<std::string>();
  if (kind == "refused" || kind.starts_with("tls_")) return open_elsewhere(kind);
  if (kind.starts_with("ws_")) return script_dictation(kind);
  if (kind == "conflict") {
    // The same emission id was used already, with another conclusion.
    Json earlier = generation_;
    earlier["conclusion_override"] = "Outra conclusão.";
    // This goes through the same route after the baseline was taken, so both its request and any
    // charge it makes count in requests() and charges().
    ok("generate_report", {{"input", earlier}});
    return;
  }
  if (kind == "none") return;
  if (kind == "host_throws_after_sending") return throw_after_sending();
  if (kind == "pdf_store_broken") {
    // The service's side goes as ever; the host cannot keep the PDF it receives.
    PdfStoreTestAccess::break_store(state_->pdf_store);
    return;
  }
  // The handler is fetched before it is replaced, for retry() to put back. Kinds that returned
  // above leave route_handler_ empty, and retry() then changes no route.
  route_handler_ = server_->handler_for(route_.method, route_.path);
  server_->on(route_.method, route_.path, spoilt(route_handler_, fault()));
  if (fault().value("refresh", "") == "refused") {
    const std::string body = fault().value("refresh_body", "");
    server_->on("POST", "/auth/refresh",
                [body](const fake::Request&) { return fake::Reply::json(401, body); });
  }
}

void FaultWorld::throw_after_sending() {
  // The command's body fails with an exception once the service has answered, as a fault of the
  // host would; the dispatcher answers it. Only the first call: the retry runs the command as it is.
  auto thrown = std::make_shared<std::atomic<bool>>(false);
  dispatcher_->add_task("generate_report", [this, thrown](const CommandArgs& args, const Caller&) -> Outcome {
    auto input = args.get<GenerateReportInput>("input");
    if (!input) return std::move(input).error();
    auto issued = generate_report(*state_->api, state_->pdf_store, *input);
    // The throw comes before issued is looked at, so the first answer is lost whether the service
    // issued the report or refused it.
    if (!thrown->exchange(true)) throw std::runtime_error("a fault after the reply");
    if (!issued) return Refusal(issued.error());
    return std::move(issued).value();
  });
}

void FaultWorld::script_dictation(const std::string& kind) {
  if (kind == "ws_drop") {
    server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
      ws.send_text(R"({"type":"ready"})");
      ws.send_text(R"({"type":"transcript","confirmed":"Vesícula biliar sem cálculos."})");
      ws.drop();
    });
  } else if (kind == "ws_stop_reading") {
    // The flags are cleared because dictate() polls refused to learn that the session takes no
    // more audio; 5000 chunks are meant to outlast the buffers.
    microphone_.patient_chunks = 5000;
    microphone_.refused = false;
    microphone_.stopped = false;
    server_->on_websocket("/me/dictation", [](const fake::Request&, fake::WsSession& ws) {
      ws.send_text(R"({"type":"ready"})");
      ws.send_text(R"({"type":"transcript","confirmed":"Útero de volume normal."})");
      // Longer than the two polls of about 10 s and the 15 s wait in dictate() together, so the
      // service does not end the session first.
      ws.pause(60s);
    });
  } else {  // the upgrade is never answered
    server_->on_websocket(
        "/me/dictation", [](const fake::Request&, fake::WsSession&) {},
        [](const fake::Request&) {
          fake::Reply reply = fake::Reply::text(101, "");
          // Far beyond the 1000 ms the dictation commands give the opening, so that limit ends the
          // attempt.
          reply.delay = 30s;
          return std::optional(reply);
        });
  }
}

void FaultWorld::open_elsewhere(const std::string& kind) {
  // "refused": nothing listens; "tls_untrusted": a root the host does not know; any other
  // "tls_" kind: a known root, and a certificate to refuse all the same.
  const bool tls = kind != "refused";
  fake::ServerCertificate certificate = fake::ServerCertificate::valid;
  if (kind == "tls_expired") certificate = fake::ServerCertificate::expired;
  if (kind == "tls_not_yet_valid") certificate = fake::ServerCertificate::not_yet_valid;
  if (kind == "tls_common_name_only") certificate = fake::ServerCertificate::common_name_only;
  elsewhere_server_ =
      std::make_unique<fake::Server>(fake::Server::Options{.tls = tls, .certificate = certificate});
  fake::demo::install_demo_service(*elsewhere_server_);
  // Read while the server still runs; the "refused" kind stops it next and needs the address of a
  // port that was really open.
  const std::string address = elsewhere_server_->base_url();
  if (!tls) elsewhere_server_->stop();  // its port now refuses connections
  http::Settings settings = matrix_settings();
  // Every other "tls_" kind trusts the root, which leaves the certificate itself as the only
  // reason to refuse.
  if (tls && kind != "tls_untrusted") settings.extra_ca_pem = elsewhere_server_->ca_pem();
  auto state = AppState::create(address, std::make_shared<MemoryStore>(), settings);
  ASSERT_TRUE(state.ok()) << state.error().message;
  elsewhere_state_ = std::move(state).value();
  // The token comes from the main service. It only lets the command get as far as connecting,
  // where these faults strike.
  elsewhere_state_->api->begin_session(access_token_);
  elsewhere_ = std::make_unique<Dispatcher>(pool_);
  register_all_commands(*elsewhere_, *elsewhere_state_);
  register_dictation_commands(
      *elsewhere_,
      {*elsewhere_state_->api, elsewhere_state_->dictation, {1000ms, clock_, microphone_.runner()}});
}

Json FaultWorld::arguments(bool for_the_fault, bool edited) const {
  const std::string name = command();
  if (name == "validate_report") {
    return {{"input",
             {{"context", kContext},
              {"extracted", Json::object()},
              {"conclusion_override", kConclusion},
              {"supersedes_report_id", nullptr},
              {"clinic_id", clinic_id_}}}};
  }
  if (name == "generate_report") {
    Json input = generation_;
    // An extraction proof without the reading it proves: the host refuses the attempt.
    if (for_the_fault &&
        row_.value("service", Json::object()).value("input", "") == "proof_without_original") {
      input.erase("extracted_original");
    }
    if (edited) {
      std::string corrected = kConclusion;
      corrected.pop_back();  // one character less: a correction as small as any
      input["conclusion_override"] = corrected;
    }
    return {{"input", input}};
  }
  if (name == "get_clinic_logo") return {{"clinicId", clinic_id_}};
  if (name == "training_file" || name == "open_report_pdf") return {{"id", report_id_}};
  return Json::object();
}

RowAnswer FaultWorld::call(Dispatcher& dispatcher, const Json& args) {
  const Answer answer = testing::call(dispatcher, command(), args.dump());
  EXPECT_TRUE(answer.handled);
  return {answer.ok, Json::parse(answer.json), {}};
}

RowAnswer FaultWorld::run() {
  if (command() == "start_dictation") return dictate();
  return call(elsewhere_ ? *elsewhere_ : *dispatcher_, arguments(true));
}

RowAnswer FaultWorld::retry(bool edited) {
  // Only the command's own route is put back; a refusal scripted for the refresh route stays.
  if (route_handler_) server_->on(route_.method, route_.path, route_handler_);
  return call(*dispatcher_, arguments(false, edited));
}

RowAnswer FaultWorld::dictate() {
  auto events = std::make_shared<dictation_tests::EventSink>();
  auto doc = std::make_shared<json::Document>();
  EXPECT_TRUE(json::parse(R"({"events":{"__channel__":1},"builder":null})", *doc));
  // The reply outlives this scope and may come from another thread, so it shares the promise. It
  // must be called once only, as a second set_value() throws.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answered = promise->get_future();
  auto reply = [promise](bool ok, std::string text) { promise->set_value({true, ok, std::move(text)}); };
  Dispatcher& dispatcher = elsewhere_ ? *elsewhere_ : *dispatcher_;
  EXPECT_TRUE(dispatcher.invoke("start_dictation", CommandArgs("start_dictation", std::move(doc), events), {},
                                std::move(reply)));
  if (fault()["kind"] == "ws_stop_reading") {
    // Once the service's buffers are full the session is stuck in a send, which an audio
    // send's own limit of 5 s ends.
    EXPECT_TRUE(events->wait_for(2));
    for (int i = 0; i < 5000 && !microphone_.refused.load(); ++i) std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(microphone_.refused.load());
    // The clock may move only once something waits on it: advanced earlier, the 5 s would pass
    // before the send's limit began, and the limit would never run out.
    for (int i = 0; i < 5000 && clock_->waiting() == 0; ++i) std::this_thread::sleep_for(2ms);
    clock_->advance(5s);
  }
  EXPECT_EQ(answered.wait_for(15s), std::future_status::ready);
  const Answer answer = answered.get();
  RowAnswer out{answer.ok, Json::parse(answer.json), {}};
  for (const auto& message : events->messages()) out.events.push_back(Json::parse(message));
  return out;
}

long FaultWorld::charges() {
  auto reply = state_->api->send(http::Method::Get, "me/ledger", auditor_token_, nullptr);
  EXPECT_TRUE(reply.ok());
  // -1 tells a ledger that could not be read from one without new charges.
  if (!reply) return -1;
  auto ledger = state_->api->decode_json(*reply);
  EXPECT_TRUE(ledger.ok());
  return ledger ? debits(*ledger) - debits_at_start_ : -1;
}

// Counts from the server's start, refused requests included: a 401 followed by one repeat gives 2.
// When the command went to the second server, its requests do not appear here.
std::size_t FaultWorld::requests() const { return server_->count(route_.method, route_.path); }
std::size_t FaultWorld::refreshes() const { return server_->count("POST", "/auth/refresh"); }
bool FaultWorld::has_session() const { return state_->api->has_session(); }

bool FaultWorld::session_cleared() const {
  if (state_->api->has_session()) return false;
  // A store that cannot be read does not pass as cleared: the load must succeed and find no token.
  auto stored = state_->api->load_refresh_token();
  return stored.ok() && !stored->has_value();
}

}  // namespace quillora::testing
