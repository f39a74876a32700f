// Training samples of the demo service: example reports per report kind, a style guide built
// from them, a retry of a failed reading and the sample's own file.
#include "report_book.hpp"

namespace quillora::fake::demo {
namespace {

using nlohmann::json;

// Takes in example reports, moves them through a simulated reading and reports the result per
// report kind. upload stores each file as a sample with its outcome already decided, and lists its
// id in the training record of its kind. No timer runs: with_desk calls advance before each
// handler, so statuses move only when a request for that desk arrives. training_state then builds
// the guide from the incorporated samples, and retry puts a failed one back in the queue.
constexpr std::string_view kTrainingPrefix = "/me/training/";
constexpr std::string_view kSamplesPrefix = "/me/training-samples/";
constexpr std::size_t kReadableBytes = 1024;  // smaller files "fail" so that a retry can be shown
// How long a sample waits in the queue and is then analysed, so that the screen's polling can be seen.
constexpr auto kQueuedFor = std::chrono::seconds(2);
// Counted after kQueuedFor, so a sample settles four seconds after it was queued.
constexpr auto kProcessedFor = std::chrono::seconds(2);

json sample_json(const SampleRecord& s) {
  json contributions = json::array();
  if (s.status == "incorporated") {
    contributions.push_back(
        {{"purpose", "style"},
         {"key", "conclusion_opening"},
         {"value", "Exame realizado por via " +
                       std::string(s.mime_type == "application/pdf" ? "transabdominal" : "endovaginal") +
                       "."},
         {"variant", "default"},
         {"page", 1},
         {"region", json::array({0.08, 0.62, 0.84, 0.12})}});
  }
  json questions = json::array();
  if (s.status == "failed")
    questions.push_back("A imagem está legível? Envie uma foto mais nítida ou tente novamente.");
  return {{"id", s.id},
          {"status", s.status},
          {"mime_type", s.mime_type},
          {"summary", s.summary},
          {"contributions", contributions},
          {"questions", questions}};
}

// Looks the kind up with find, so reading one that has no training yet does not create a record.
// The reply then has a null id, revision 0, no samples and a null guide.
json training_state(const Desk& desk, const std::string& kind) {
  const auto it = desk.training.find(kind);
  json samples = json::array();
  std::size_t analyzed = 0;
  if (it != desk.training.end()) {
    for (const auto& id : it->second.sample_ids) {
      // at() throws for an unknown id, so each id in sample_ids needs its entry in desk.samples;
      // upload adds both.
      const auto& sample = desk.samples.at(id);
      if (sample.status == "incorporated") ++analyzed;
      samples.push_back(sample_json(sample));
    }
  }
  json guide = nullptr;
  if (analyzed > 0) {
    guide = "Guia de estilo para " + report_title(kind) + ", a partir de " + std::to_string(analyzed) +
            (analyzed == 1 ? " amostra" : " amostras") +
            ": frases curtas, medidas em milímetros com uma casa decimal e conclusão em tópicos.";
  }
  // An empty id is sent as null too. Both branches are wrapped in json because the conditional
  // needs one common type.
  return {{"id", it == desk.training.end() || it->second.id.empty() ? json(nullptr) : json(it->second.id)},
          {"report_kind", kind},
          {"revision", it == desk.training.end() ? 0 : it->second.revision},
          {"guide", guide},
          {"samples", samples}};
}

// Moves every sample of the desk along queued → processing → its outcome; each sample that
// settles as incorporated raises its training's revision.
void advance(Desk& desk, Clock::time_point now) {
  for (auto& [id, sample] : desk.samples) {
    // Settled samples are skipped, so each reading raises the revision at most once.
    if (sample.status != "queued" && sample.status != "processing") continue;
    const auto waited = now - sample.queued_at;
    // Time counts from queued_at: after 1 second the sample is still queued, after 3 it is
    // processing, and from 4 on it takes its outcome. If no request came for 10 seconds, it goes
    // straight from queued to its outcome.
    if (waited < kQueuedFor) continue;
    if (waited < kQueuedFor + kProcessedFor) {
      sample.status = "processing";
      continue;
    }
    sample.status = sample.outcome;
    if (sample.outcome == "incorporated") desk.training[sample.report_kind].revision += 1;
  }
}

// Fixes the outcome now, but leaves it to advance to show it once the waiting time has passed.
// Calling it again restarts the clock.
void queue(SampleRecord& sample, bool readable, Clock::time_point now) {
  sample.status = "queued";
  sample.outcome = readable ? "incorporated" : "failed";
  sample.queued_at = now;
}

std::optional<std::string> kind_of(const Request& request) {
  std::string kind = request.path.substr(kTrainingPrefix.size());
  if (!is_report_kind(kind)) return std::nullopt;
  return kind;
}

Reply upload(Desk& desk, const Request& request, Clock::time_point now) {
  const auto kind = kind_of(request);
  if (!kind) return error_reply(400, "invalid_request", "Tipo de laudo inválido.");
  // Points into request.parts without copying. Nothing is written to the desk until all parts have
  // passed, so a refused upload leaves it unchanged.
  std::vector<const Part*> files;
  for (const auto& part : request.parts) {
    if (part.name != "image") return error_reply(400, "invalid_request", "Envie apenas arquivos.");
    if (!part.content_type ||
        (!part.content_type->starts_with("image/") && *part.content_type != "application/pdf")) {
      return error_reply(415, "unsupported_file", "Envie imagens ou arquivos PDF.");
    }
    files.push_back(&part);
  }
  if (files.empty() || files.size() > 5) return error_reply(400, "invalid_file", "Envie até cinco arquivos.");
  // Creates the record on the first upload for this kind; later uploads keep its id. The revision
  // is not touched here, since it rises only when a sample is incorporated.
  TrainingRecord& training = desk.training[*kind];
  if (training.id.empty()) training.id = random_uuid();
  for (const Part* part : files) {
    SampleRecord sample;
    sample.id = random_uuid();
    sample.report_kind = *kind;
    sample.file_name = part->file_name.value_or("amostra");
    sample.mime_type = *part->content_type;
    sample.bytes = part->content;
    // Size alone decides: 1024 bytes count as readable, 1023 do not.
    const bool readable = sample.bytes.size() >= kReadableBytes;
    queue(sample, readable, now);
    sample.summary = readable ? "Laudo de exemplo lido: " + sample.file_name + "."
                              : "Não foi possível ler " + sample.file_name + ".";
    // Keeps the upload order for training_state, and must run before the next line moves the
    // sample away.
    training.sample_ids.push_back(sample.id);
    desk.samples.emplace(sample.id, std::move(sample));
  }
  return json_reply(200, training_state(desk, *kind));
}

// /me/training-samples/<id>/<what>
std::pair<std::string, std::string> sample_path(const Request& request) {
  // "abc/retry" gives "abc" and "retry"; "abc" alone gives an empty second part, which retry and
  // file both answer with 404.
  const std::string rest = request.path.substr(kSamplesPrefix.size());
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return {rest, ""};
  return {rest.substr(0, slash), rest.substr(slash + 1)};
}

Reply retry(Desk& desk, const Request& request, Clock::time_point now) {
  const auto [id, what] = sample_path(request);
  const auto it = desk.samples.find(id);
  if (it == desk.samples.end() || what != "retry")
    return error_reply(404, "sample_not_found", "Amostra não encontrada.");
  SampleRecord& sample = it->second;
  // A sample in any other state is returned unchanged with 200. The second reading is queued as
  // readable whatever the file size, so it ends as incorporated.
  if (sample.status == "failed") {
    queue(sample, true, now);
    sample.summary = "Laudo de exemplo lido na segunda tentativa: " + sample.file_name + ".";
  }
  return json_reply(200, sample_json(sample));
}

// Returns the stored bytes under the type given at upload, whatever the sample's status.
Reply file(const Desk& desk, const Request& request) {
  const auto [id, what] = sample_path(request);
  const auto it = desk.samples.find(id);
  if (it == desk.samples.end() || what != "file")
    return error_reply(404, "sample_not_found", "Amostra não encontrada.");
  return Reply::text(200, it->second.bytes, it->second.mime_type);
}

}  // namespace

void add_training_routes(Server& server, std::shared_ptr<DemoState> state, std::shared_ptr<ReportBook> book) {
  const auto with_desk = [&](auto run) {
    return authorized(state, [book, run](DemoState& demo, Account& account, const Request& request) {
      Desk& desk = book->desk(account);
      const auto now = demo.now();
      // Runs before the handler so that it sees current statuses; a retry sent just as a failure
      // falls due already finds the sample failed. Both use the same time.
      advance(desk, now);
      return run(desk, request, now);
    });
  };
  server.on_prefix("GET", std::string(kTrainingPrefix),
                   with_desk([](Desk& desk, const Request& r, Clock::time_point) {
                     const auto kind = kind_of(r);
                     if (!kind) return error_reply(400, "invalid_request", "Tipo de laudo inválido.");
                     return json_reply(200, training_state(desk, *kind));
                   }));
  server.on_prefix(
      "POST", std::string(kTrainingPrefix),
      with_desk([](Desk& desk, const Request& r, Clock::time_point now) { return upload(desk, r, now); }));
  server.on_prefix(
      "POST", std::string(kSamplesPrefix),
      with_desk([](Desk& desk, const Request& r, Clock::time_point now) { return retry(desk, r, now); }));
  server.on_prefix("GET", std::string(kSamplesPrefix),
                   with_desk([](Desk& desk, const Request& r, Clock::time_point) { return file(desk, r); }));
}

}  // namespace quillora::fake::demo
