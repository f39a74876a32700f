// The command layer without any window: names, the commands answered at once, tasks,
// argument texts and channels, through the real dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <latch>
#include <map>
#include <set>
#include <vector>

#include "app/app_state.hpp"
#include "app/command_names.hpp"
#include "shell/dispatch_fixture.hpp"

namespace quillora::shell_tests {
namespace {

TEST_F(CommandDispatchTest, NamesMatchExactlyByteForByte) {
  EXPECT_TRUE(call("runtime_info").handled);
  // Near misses in case, spacing, punctuation and length, and the empty name: a lookup that
  // trimmed, folded case or matched a prefix would handle at least one of them.
  for (const std::string name : {"RUNTIME_INFO", "runtimeInfo", "runtime_info ", " runtime_info",
                                 "runtime-info", "runtime_inf", "runtime_info\n", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(call(name).handled);
  }
}

TEST_F(CommandDispatchTest, RuntimeInfoIsAnsweredAtOnceWhateverItIsSent) {
  // An unexpected key, an array and a null all get the same answer, as does the bytes payload
  // below, so the command cannot depend on the shape of its arguments.
  for (const std::string_view args : {"{}", R"({"version":"9"})", "[1,2]", "null"}) {
    SCOPED_TRACE(args);
    const CallAnswer answer = call("runtime_info", args);
    EXPECT_TRUE(answer.at_once);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, R"({"version":"0.1.0","target":"linux"})");
  }
  const CallAnswer bytes = call_with("runtime_info", CommandArgs::bytes_payload("runtime_info"));
  EXPECT_EQ(bytes.text, R"({"version":"0.1.0","target":"linux"})");
}

// The one list of names, by name.
const std::map<std::string, CommandName>& command_table() {
  // emplace keeps the first row of a repeated name, so a duplicate makes this map smaller than the
  // list. The size check in the registration test relies on that.
  static const std::map<std::string, CommandName> table = [] {
    std::map<std::string, CommandName> rows;
    for (const CommandName& row : kCommandNames) rows.emplace(std::string(row.name), row);
    return rows;
  }();
  return table;
}

// The page's commands whose bodies do not exist yet: they answer "not found" until they land,
// and leave this list when they do.
const std::set<std::string>& commands_not_built() {
  // A name put here is left out of the expected registrations. While the set is empty, every name
  // in the list must be registered.
  static const std::set<std::string> names = {};
  return names;
}

// A name the list does not hold is known to nobody, and a mistyped one leaves the page's call
// without its command; a body that blocks must not run on the main thread. Every built
// command is registered: a subsystem whose registration went missing fails here.
TEST_F(CommandDispatchTest, TheProgramRegistersEveryBuiltCommandOfTheListEachRunAsTheListSays) {
  // Checked first, because with a duplicate the map would hold one of the two rows and the
  // comparisons below could pass against the wrong one.
  ASSERT_EQ(command_table().size(), kCommandNames.size()) << "a name stands twice in the list";
  const auto registered = dispatcher_->registered();
  std::set<std::string> names;
  for (const auto& [name, at_once] : registered) {
    SCOPED_TRACE(name);
    names.insert(name);
    const auto row = command_table().find(name);
    ASSERT_NE(row, command_table().end()) << "not in the list of command names";
    // The registered flag must agree with the list: at_once runs on the calling thread, anything
    // else counts as a task.
    EXPECT_EQ(at_once, row->second.run == CommandRun::at_once);
  }
  // The list less the commands not built. Comparing whole sets reports a missing registration, and
  // also a name registered although it is still marked as not built.
  std::set<std::string> expected;
  for (const auto& [name, at_once] : command_table()) {
    if (!commands_not_built().contains(name)) expected.insert(name);
  }
  EXPECT_EQ(names, expected);
  // A name in the not-built set that the list lacks would otherwise go unnoticed, since the loop
  // above only walks the list.
  for (const auto& name : commands_not_built()) {
    EXPECT_TRUE(command_table().contains(name)) << name << " is not in the list of command names";
  }
  for (const std::string name : {"runtime_info", "discard_report_pdf", "stop_dictation"}) {
    EXPECT_TRUE(dispatcher_->has(name)) << name;
  }
}

// Each body reads the keys its declaration names, in the declared order: with a number under
// every declared key, the refusal names the first key whose type takes no number. A key
// misspelt on either side, or read in another order, names another key or none.
TEST_F(CommandDispatchTest, EachBodyReadsTheArgumentsItsDeclarationNamesInOrder) {
  // The declared types that accept the number 7. Any other type, such as a string or a boolean, is
  // expected to refuse it.
  const auto takes_a_number = [](std::string_view type) {
    return type == "json" || type == "json?" || type == "int32" || type == "int32?";
  };
  // Groups the flat declaration rows by command. Rows are appended in list order, so each vector
  // keeps the declared order that the search below depends on.
  std::map<std::string, std::vector<const CommandArgument*>> declared;
  for (const CommandArgument& row : kCommandArguments) declared[std::string(row.command)].push_back(&row);
  for (const auto& [name, arguments] : declared) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(command_table().contains(name)) << "arguments of a command the list does not hold";
    nlohmann::json args = nlohmann::json::object();
    for (const CommandArgument* argument : arguments) args[std::string(argument->key)] = 7;
    // The first argument in declared order that cannot be a number. With types json, string, bool
    // the body should get past the first key and be refused at the second, so the second key is
    // the one expected in the text.
    const auto refused = std::ranges::find_if(
        arguments, [&](const CommandArgument* argument) { return !takes_a_number(argument->type); });
    // Whatever its arguments, such a command would reach the service: its readers are the JSON's.
    if (refused == arguments.end()) continue;
    const CallAnswer answer = call(name, json::write(args));
    ASSERT_TRUE(answer.handled);
    EXPECT_FALSE(answer.ok);
    // Parsing without exceptions gives a discarded value for malformed text. That value is not a
    // string, so the assertion below fails with the answer shown instead of the test throwing.
    const auto text = nlohmann::json::parse(answer.text, nullptr, false);
    // Only the prefix is compared, because what follows the colon depends on the argument's type.
    const std::string prefix =
        "invalid args `" + std::string((*refused)->key) + "` for command `" + name + "`: ";
    ASSERT_TRUE(text.is_string()) << answer.text;
    EXPECT_TRUE(text.get<std::string>().starts_with(prefix)) << answer.text;
  }
}

// Puts a dictation session straight into the shared state, so stop_dictation can be tested with no
// recording behind it. The test and the slot share the signal, which lets the test see what the
// command did to it.
class StopDictationTest : public CommandDispatchTest {
 protected:
  std::shared_ptr<DictationSignal> start_session() {
    auto signal = std::make_shared<DictationSignal>();
    std::lock_guard lock(state_->dictation.lock);
    // Replaces any session already in the slot. The lock is held because the slot is shared state
    // that commands may reach from other threads.
    state_->dictation.active = ActiveDictation{Uuid::random_v4(), signal};
    return signal;
  }
};

TEST_F(StopDictationTest, SignalsTheRunningSessionFromTheMainWindow) {
  struct Case {
    std::string args;
    DictationControl expected;
  };
  for (const Case& c : {Case{R"({"cancel":true})", DictationControl::cancel},
                        Case{R"({"cancel":false})", DictationControl::stop}}) {
    SCOPED_TRACE(c.args);
    // A new session for each case: the previous one stays in the slot after being signalled, and
    // its signal would already hold cancel or stop.
    const auto signal = start_session();
    const CallAnswer answer = call("stop_dictation", c.args);
    EXPECT_TRUE(answer.at_once);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "null");
    EXPECT_EQ(signal->current(), c.expected);
    // The session empties the slot itself when it ends.
    EXPECT_TRUE(state_->dictation.active.has_value());
  }
}

TEST_F(StopDictationTest, RefusalsLeaveTheRunningSessionAlone) {
  struct Case {
    std::string name, args;
    Caller caller;
    std::string text;
  };
  // Built with the same writer as the real answers, so that key order and escaping match in a
  // byte-for-byte comparison.
  const std::string interrupted = json::write(nlohmann::json{
      {"code", "dictation_failed"},
      {"message",
       "O ditado foi interrompido. O texto confirmado foi preservado. Toque no microfone para retomar."}});
  // The first three cases fail while the argument is read. The last two send a valid argument and
  // differ only in the caller, so their refusals come from the caller check. The two callers get
  // different texts.
  const std::vector<Case> cases = {
      {"no cancel",
       "{}",
       {},
       text_json("invalid args `cancel` for command `stop_dictation`: command stop_dictation "
                 "missing required key cancel")},
      {"cancel of the wrong kind",
       R"({"cancel":"yes"})",
       {},
       text_json(
           "invalid args `cancel` for command `stop_dictation`: invalid type: string \"yes\", expected a "
           "boolean")},
      {"cancel null",
       R"({"cancel":null})",
       {},
       text_json(
           "invalid args `cancel` for command `stop_dictation`: invalid type: null, expected a boolean")},
      {"another window", R"({"cancel":true})", Caller{"settings", true}, interrupted},
      {"not from a window", R"({"cancel":true})", Caller{"main", false},
       text_json("command stop_dictation can only be called from a window")},
  };
  // One session serves all the cases, so a refusal that signalled it would show in that case's
  // check and in the later ones.
  const auto signal = start_session();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CallAnswer answer = call("stop_dictation", c.args, c.caller);
    EXPECT_TRUE(answer.at_once);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, c.text);
    EXPECT_EQ(signal->current(), DictationControl::running);
  }
}

TEST_F(StopDictationTest, WithoutASessionItStillAnswersNull) {
  EXPECT_EQ(call("stop_dictation", R"({"cancel":true})").text, "null");
  // A session that no longer listens is not signalled.
  const auto signal = start_session();
  // The session is still in the slot but its signal is closed. The command answers null as if
  // there were none, and the cancel must not be recorded: the signal still reads running.
  signal->close();
  EXPECT_EQ(call("stop_dictation", R"({"cancel":true})").text, "null");
  EXPECT_EQ(signal->current(), DictationControl::running);
}

TEST_F(CommandDispatchTest, TasksRunOnThePoolAndDoNotWaitForEachOther) {
  // Two calls of one task command: each body waits for the other to have started, which
  // only ends if they run at the same time.
  std::latch both_started(2);
  std::set<std::thread::id> threads;
  std::mutex threads_lock;
  // The body holds references to this test's locals, so both answers are awaited before the test
  // ends.
  dispatcher_->add_task("probe_task", [&](const CommandArgs& args, const Caller&) -> Outcome {
    {
      std::lock_guard lock(threads_lock);
      threads.insert(std::this_thread::get_id());
    }
    // Reached after the lock is released. If a body waited here still holding threads_lock, the
    // other could not record its thread and would never arrive, and both would hang.
    both_started.arrive_and_wait();
    auto n = args.get<int>("n");
    if (!n) return std::move(n).error();
    return answer(*n * 2);
  });
  std::promise<std::string> first, second;
  // invoke is used directly because the fixture's call blocks until the answer comes: the second
  // task would never be started and the first would wait at the latch for ever.
  ASSERT_TRUE(dispatcher_->invoke("probe_task", args_of("probe_task", R"({"n":1})"), {},
                                  [&](bool, std::string text) { first.set_value(text); }));
  ASSERT_TRUE(dispatcher_->invoke("probe_task", args_of("probe_task", R"({"n":21})"), {},
                                  [&](bool, std::string text) { second.set_value(text); }));
  EXPECT_EQ(first.get_future().get(), "2");
  EXPECT_EQ(second.get_future().get(), "42");
  // Read without the lock: both bodies have answered by now, so nobody writes to the set any more.
  // The test's own thread must not be in it.
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);

  // A body with nothing to wait for must still go to the pool. However quickly it finishes, its
  // answer does not come from the calling thread.
  dispatcher_->add_task("plain_task", [](const CommandArgs&, const Caller&) { return answer_null(); });
  const CallAnswer plain = call("plain_task");
  EXPECT_TRUE(plain.ok);
  EXPECT_FALSE(plain.at_once);
}

TEST_F(CommandDispatchTest, ArgumentsAreReadInTheCommandsOrderAndTheFirstFailureEndsTheCall) {
  // A body that reads "id" then "input", as update_patient does.
  std::atomic<int> bodies{0};
  dispatcher_->add_task("ordered_args", [&](const CommandArgs& args, const Caller&) -> Outcome {
    auto id = args.get<Uuid>("id");
    if (!id) return std::move(id).error();
    auto input = args.get<nlohmann::json>("input");
    // Returning at the first failed read is what makes the refusal name one key. With both keys
    // absent, id is reported and input is never looked at.
    if (!input) return std::move(input).error();
    ++bodies;
    return answer_null();
  });
  struct Case {
    std::string args;
    bool ok;
    std::string key;
  };
  const std::string id = Uuid::random_v4().to_string();
  // Absence is what refuses here. A null input counts as present for a json argument, and an
  // unknown key is ignored, so the last two cases succeed.
  const std::vector<Case> cases = {
      {R"({"input":{}})", false, "id"},
      {"{}", false, "id"},
      {R"({"id":")" + id + R"("})", false, "input"},
      {R"({"id":")" + id + R"(","input":null})", true, ""},
      {R"({"id":")" + id + R"(","input":{},"unknown":true})", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const CallAnswer answer = call("ordered_args", c.args);
    EXPECT_EQ(answer.ok, c.ok) << answer.text;
    if (!c.ok) {
      EXPECT_EQ(answer.text, text_json("invalid args `" + c.key +
                                       "` for command `ordered_args`: command ordered_args "
                                       "missing required key " +
                                       c.key));
    }
  }
  // Of the five cases only the last two get past both reads, so the count also shows that no
  // refused call ran on to the end of the body.
  EXPECT_EQ(bodies.load(), 2);

  // A bytes payload has no keys to look up, so the first read fails with its own text, and the key
  // named is again the first one the body asks for.
  const CallAnswer bytes = call_with("ordered_args", CommandArgs::bytes_payload("ordered_args"));
  EXPECT_EQ(bytes.text,
            text_json("invalid args `id` for command `ordered_args`: command ordered_args expected a "
                      "value for key id but the IPC call used a bytes payload"));
}

// The exception is thrown on a pool thread. If it were not turned into an answer, the page's call
// would stay pending, and here the fixture would wait for ever on its promise.
TEST_F(CommandDispatchTest, AFaultInATaskStillAnswersTheCall) {
  dispatcher_->add_task(
      "faulty", [](const CommandArgs&, const Caller&) -> Outcome { throw std::runtime_error("bug"); });
  const CallAnswer answer = call("faulty");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(nlohmann::json::parse(answer.text)["code"], "internal_error");
}

// ---- channels ---------------------------------------------------------------------------

class RecordingSink final : public ChannelSink {
 public:
  // Locked because several threads may send on a channel at once. The items are kept in order of
  // arrival, which is what the tests compare.
  void deliver(std::uint64_t id, std::string item) override {
    std::lock_guard lock(lock_);
    items.emplace_back(id, std::move(item));
  }
  // Public and read without the lock, so a test must look at it only after the sending threads
  // have been joined.
  std::vector<std::pair<std::uint64_t, std::string>> items;

 private:
  std::mutex lock_;
};

TEST(ChannelArgumentTest, AChannelReferenceBecomesAnOrderedStreamEndingOnce) {
  auto sink = std::make_shared<RecordingSink>();
  // The arguments are a temporary that is gone after this statement, so the channel has to work
  // without them.
  auto channel =
      command_args("start_dictation", R"({"events":{"__channel__":7}})", sink).get_channel("events");
  ASSERT_TRUE(channel.ok());
  EXPECT_EQ(channel->id(), 7u);
  EXPECT_TRUE(channel->send(nlohmann::json{{"type", "ready"}}));
  EXPECT_TRUE(channel->send_json_text(R"({"type":"done"})"));
  // The end marker takes the next index, 2 after the two messages. The second end adds nothing,
  // and a later send reports false and delivers nothing, so exactly three items are expected.
  channel->end();
  channel->end();
  EXPECT_FALSE(channel->send(nlohmann::json{{"type", "late"}}));
  const std::vector<std::pair<std::uint64_t, std::string>> expected = {
      {7, R"({"index":0,"message":{"type":"ready"}})"},
      {7, R"({"index":1,"message":{"type":"done"}})"},
      {7, R"({"index":2,"end":true})"},
  };
  EXPECT_EQ(sink->items, expected);
}

TEST(ChannelArgumentTest, ItemsSentFromManyThreadsKeepIndexAndDeliveryInStep) {
  auto sink = std::make_shared<RecordingSink>();
  Channel channel(3, sink);
  constexpr int kThreads = 4, kEach = 250;
  // Releases all the threads together, so that their sends really overlap.
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) channel.send(nlohmann::json(i));
    });
  }
  for (auto& thread : threads) thread.join();
  channel.end();
  // 4 threads with 250 items each, plus the end marker, make 1001 entries.
  ASSERT_EQ(sink->items.size(), std::size_t(kThreads * kEach + 1));
  for (std::size_t i = 0; i < sink->items.size(); ++i) {
    const auto item = nlohmann::json::parse(sink->items[i].second);
    // Position equals index only if taking a number and delivering the item are one step. Were
    // they separate, a thread holding index 5 could be overtaken by the one holding 6, and the two
    // would arrive swapped.
    EXPECT_EQ(item["index"], i);
  }
  EXPECT_EQ(nlohmann::json::parse(sink->items.back().second)["end"], true);
}

TEST(ChannelArgumentTest, AnythingButAChannelReferenceIsTheBridgesText) {
  auto sink = std::make_shared<RecordingSink>();
  struct Case {
    std::string args, reason;
  };
  // A valid reference is an object whose one key holds a non-negative integer. A string id, a
  // negative id or an extra key makes it an ordinary map, and the refusal says map without naming
  // the detail.
  const std::vector<Case> cases = {
      {"{}", "command start_dictation missing required key events"},
      {R"({"events":7})", "invalid type: integer `7`, expected a channel reference"},
      {R"({"events":{"__channel__":"7"}})", "invalid type: map, expected a channel reference"},
      {R"({"events":{"__channel__":-1}})", "invalid type: map, expected a channel reference"},
      {R"({"events":{"__channel__":1,"other":2}})", "invalid type: map, expected a channel reference"},
      {R"({"events":null})", "invalid type: null, expected a channel reference"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto channel = command_args("start_dictation", c.args, sink).get_channel("events");
    ASSERT_FALSE(channel.ok());
    EXPECT_EQ(channel.error().json_text,
              text_json("invalid args `events` for command `start_dictation`: " + c.reason));
  }
  // A refused reference must leave the page's channels untouched, without even an end marker.
  EXPECT_TRUE(sink->items.empty());
}

}  // namespace
}  // namespace quillora::shell_tests
