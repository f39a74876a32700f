// A day's work in one window: the memory of the program and its WebKit processes over many
// reports in a row, in the real window against the demo service. A new physician signs in and
// sets up her profile; each report is written on the paper, identified, issued, viewed in the
// PDF viewer and closed with "Concluir"; every QUILLORA_SOAK_PER_ACCOUNT reports (10, what the
// demo's credit pays for) she signs out and a new account signs in. After the sign-in and after
// each report the page is left to settle and every process's proportional set size is read.
// QUILLORA_SOAK_REPORTS sets how many reports (40 by default); the figures are printed and
// written as JSON to QUILLORA_SOAK_RESULTS (by default soak-figures.json beside this program's
// screenshots). A figure, not a test: nothing here asserts an amount of memory.
// scripts/bench.sh builds it in Release and runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process_memory.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr const char* kClinic = "Clínica Quillora Demonstração";

// Before a report's copy opens: the mark its first page leaves once drawn is cleared.
constexpr const char* kArmDrawn = "performance.clearMarks('pdf-first-page-drawn'); return true;";
// The viewer's first page drawn, and showing something but white in the strip of its title (the
// whole page read back would leave megabytes of garbage in the heap measured).
constexpr const char* kPageDrawn = R"(
  if (performance.getEntriesByName('pdf-first-page-drawn', 'mark').length === 0) return false;
  const canvas = document.querySelector('canvas[aria-label="Página 1 do PDF"]');
  if (!canvas || canvas.width === 0) return false;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, Math.ceil(canvas.height / 8)).data;
  for (let i = 0; i < data.length; i += 4)
    if (data[i + 3] !== 0 && (data[i] < 250 || data[i + 1] < 250 || data[i + 2] < 250)) return true;
  return false;)";

// What the page holds besides its memory: a count that grows with the reports points at the leak.
constexpr const char* kPageCounts = R"(
  return { nodes: document.getElementsByTagName('*').length, canvases: document.querySelectorAll('canvas').length,
           fonts: document.fonts.size };)";

int setting(const char* name, int fallback, int low, int high) {
  const char* given = std::getenv(name);
  return std::clamp(given && *given ? std::atoi(given) : fallback, low, high);
}

// Names enough for a patient of her own per report, so that none is found registered already.
std::string patient_name(int report) {
  static const char* kGiven[] = {"Ana",     "Beatriz",  "Carolina", "Daniela",
                                 "Eduarda", "Fernanda", "Gabriela", "Helena"};
  static const char* kFamily[] = {"Almeida Costa", "Barros Lima",   "Cardoso Reis", "Duarte Melo",
                                  "Esteves Rocha", "Freitas Nunes", "Gomes Pinto"};
  return std::string(kGiven[report % 8]) + " " + kFamily[(report / 8) % 7] + " " +
         kFamily[(report / 56 + 3) % 7];
}

struct Checkpoint {
  std::string label;
  int reports = 0;
  std::map<std::string, double> pss_mib;  // by role
  std::map<std::string, double> own_mib;  // by role: anonymous and shared memory pages
  double total_mib = 0, own_total_mib = 0;
  double cpu_seconds = 0;  // of every process of the program, since it started
  double walk_seconds = 0;
  double load = 0;  // the machine's load average over the last minute
  json page;
};

double value(const Checkpoint& point, const std::string& role, bool own) {
  const auto& by_role = own ? point.own_mib : point.pss_mib;
  if (role.empty()) return own ? point.own_total_mib : point.total_mib;
  return by_role.count(role) ? by_role.at(role) : 0;
}

// The least-squares slope of the total (role ""), or of one role, against the reports issued.
double slope(const std::vector<Checkpoint>& points, const std::string& role, bool own = false) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& point : points) {
    const double y = value(point, role, own);
    n += 1, sx += point.reports, sy += y, sxx += double(point.reports) * point.reports,
        sxy += point.reports * y;
  }
  const double spread = n * sxx - sx * sx;
  return spread == 0 ? 0 : (n * sxy - sx * sy) / spread;
}

class SoakFigures : public WindowTest {
 protected:
  SoakFigures() : WindowTest("soak") {}

  // A phone the demo has never seen: a new account, its consent and its profile set up.
  void sign_in_new_account(int account) {
    Page& page = *page_;
    const std::string number = std::to_string(10000 + account % 10000);
    const std::string phone = "3198877" + number.substr(1);
    ASSERT_TRUE(page.find(field("Celular com DDD"))) << page.why();
    ASSERT_NO_FATAL_FAILURE(sign_in_by_code(page, phone));
    ASSERT_TRUE(page.click(button("Autorizar envio à IA e continuar"))) << page.why();
    ASSERT_TRUE(page.find(heading("Configure seu perfil"))) << page.why();
    ASSERT_TRUE(page.type(field("Nome completo"), "Carla Menezes Rocha")) << page.why();
    ASSERT_TRUE(page.type(field("CRM"), std::to_string(654300 + account))) << page.why();
    ASSERT_TRUE(page.click(option("MG — Minas Gerais"))) << page.why();
    ASSERT_TRUE(page.draw({"application", "Área para desenhar assinatura"}, handwritten_signature()))
        << page.why();
    ASSERT_TRUE(until_enabled("Salvar e continuar")) << page.why();
    ASSERT_TRUE(page.click(button("Salvar e continuar"))) << page.why();
    ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
  }

  // One report as a physician writes it: the kind, the clinic, the text on the paper, the
  // patient, "Conferir laudo" (a written report is issued at once), the copy drawn, "Concluir".
  void one_report(int report) {
    Page& page = *page_;
    ASSERT_NO_FATAL_FAILURE(open_from_menu("Novo laudo"));
    ASSERT_TRUE(page.click(button("Tireoide"))) << page.why();
    ASSERT_TRUE(page.find(heading("Clínica", 2))) << page.why();
    ASSERT_TRUE(page.click(button(kClinic))) << page.why();
    ASSERT_TRUE(page.type(
        {"textbox", "Laudo"},
        "Tireoide de dimensões normais, parênquima homogêneo. Laudo " + std::to_string(report) + "."))
        << page.why();
    ASSERT_TRUE(until_enabled("Avançar")) << page.why();
    ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
    ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
    ASSERT_TRUE(page.type(field("Nome"), patient_name(report))) << page.why();
    ASSERT_TRUE(page.type(field("Nascimento"), "12031988")) << page.why();
    ASSERT_TRUE(page.until(
        "return document.getElementById('patient-birthdate-iso-extracted').value === '12/03/1988';"))
        << page.why();
    ASSERT_TRUE(until_enabled("Conferir laudo")) << page.why();
    ASSERT_EQ(page.eval(kArmDrawn), true) << page.why();
    ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
    ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
    ASSERT_TRUE(page.until(kPageDrawn)) << page.why();
    ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
    ASSERT_TRUE(page.find({"region", "Resumo da conta"})) << page.why();
  }

  // The page left alone for a while (its timers, the engine's collections), then every process read.
  Checkpoint checkpoint(const std::string& label, int reports, double walk_seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms_));
    Checkpoint point{label, reports, {}, {}, 0, 0, 0, walk_seconds, 0, page_->eval(kPageCounts)};
    getloadavg(&point.load, 1);
    const auto processes = program_memory(QUILLORA_AUTOMATION_BINARY);
    EXPECT_TRUE(processes) << "the program is not running";
    for (const auto& process : processes.value_or(std::vector<ProcessMemory>{})) {
      point.pss_mib[process.role] += process.pss_mib;
      point.own_mib[process.role] += process.own_mib;
      point.total_mib += process.pss_mib;
      point.own_total_mib += process.own_mib;
      point.cpu_seconds += process.cpu_seconds;
    }
    print(point);
    return point;
  }

  static void print(const Checkpoint& point) {
    std::printf("  %-10s %4d %7.1f %7.1f %7.1f %7.1f | %7.1f %7.1f %7.1f %7.1f | %7.1f %6.1f %5.1f  %s\n",
                point.label.c_str(), point.reports, value(point, "host", false), value(point, "web", false),
                value(point, "network", false), point.total_mib, value(point, "host", true),
                value(point, "web", true), value(point, "network", true), point.own_total_mib,
                point.cpu_seconds, point.walk_seconds, point.load, point.page.dump().c_str());
    std::fflush(stdout);
  }

  const int settle_ms_ = setting("QUILLORA_SOAK_SETTLE_MS", 3000, 0, 600000);
};

TEST_F(SoakFigures, ManyReportsInOneWindow) {
  const int reports = setting("QUILLORA_SOAK_REPORTS", 40, 1, 1000);
  const int per_account = setting("QUILLORA_SOAK_PER_ACCOUNT", 10, 1, 10);
  ASSERT_NO_FATAL_FAILURE(start_program());
  std::printf(
      "\nThe program's memory over %d reports: PSS in MiB, and its own part (anonymous and shared memory\n"
      "pages, which no other program shares); cpu: seconds of all its processes; load: the machine's\n"
      "load average; page: what the page holds\n",
      reports);
  std::printf("  %-10s %4s %7s %7s %7s %7s | %7s %7s %7s %7s | %7s %6s %5s  %s\n", "after", "n", "host",
              "web", "network", "total", "own:", "web", "network", "total", "cpu s", "walk s", "load",
              "page");
  int account = 1;
  ASSERT_NO_FATAL_FAILURE(sign_in_new_account(account));
  std::vector<Checkpoint> points{checkpoint("sign-in", 0, 0)};
  for (int report = 1; report <= reports; ++report) {
    const auto started = std::chrono::steady_clock::now();
    if (report > 1 && (report - 1) % per_account == 0) {
      ASSERT_NO_FATAL_FAILURE(sign_out());
      ASSERT_NO_FATAL_FAILURE(sign_in_new_account(++account));
    }
    ASSERT_NO_FATAL_FAILURE(one_report(report));
    const double walk = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    points.push_back(checkpoint("report " + std::to_string(report), report, walk));
  }

  // The first reports load what stays (the renderer, the review screen); the growth is judged after them.
  // The engine's own memory (its allocator and compiled code) grows less as the day goes on, so the
  // second half's slope, beside the whole run's, tells a steady leak from one levelling off.
  const int from = std::min(5, reports);
  const int half = std::max(from, reports / 2);
  const std::vector<Checkpoint> later(points.begin() + from, points.end());
  const std::vector<Checkpoint> second_half(points.begin() + half, points.end());
  const Checkpoint& fifth = points[from];
  const Checkpoint& last = points.back();
  json result = {{"reports", reports},
                 {"per_account", per_account},
                 {"settle_ms", settle_ms_},
                 {"checkpoints", json::array()},
                 {"from_report", from},
                 {"mib_per_report_after", {{"total", slope(later, "")}}},
                 {"own_mib_per_report_after", {{"total", slope(later, "", true)}}},
                 {"second_half_from_report", half},
                 {"own_mib_per_report_second_half", {{"total", slope(second_half, "", true)}}},
                 {"last_over_from", last.total_mib / fifth.total_mib},
                 {"own_last_over_from", last.own_total_mib / fifth.own_total_mib},
                 {"sign_in_to_from_mib", fifth.total_mib - points.front().total_mib}};
  for (const auto& point : points)
    result["checkpoints"].push_back({{"label", point.label},
                                     {"reports", point.reports},
                                     {"pss_mib", point.pss_mib},
                                     {"own_mib", point.own_mib},
                                     {"total_mib", point.total_mib},
                                     {"own_total_mib", point.own_total_mib},
                                     {"cpu_seconds", point.cpu_seconds},
                                     {"walk_seconds", point.walk_seconds},
                                     {"load", point.load},
                                     {"page", point.page}});
  std::printf("after report %d: %.1f MiB (%.1f more than after the sign-in)\n", from, fifth.total_mib,
              fifth.total_mib - points.front().total_mib);
  std::printf("after report %d: %.1f MiB, %.3f times the figure after report %d (its own part: %.3f times)\n",
              reports, last.total_mib, last.total_mib / fifth.total_mib, from,
              last.own_total_mib / fifth.own_total_mib);
  for (const bool own : {false, true}) {
    std::printf("growth from report %d on (least squares), %s: %.2f MiB per report in all;", from,
                own ? "its own part" : "PSS", slope(later, "", own));
    for (const auto& [role, mib] : last.pss_mib) {
      result[own ? "own_mib_per_report_after" : "mib_per_report_after"][role] = slope(later, role, own);
      std::printf(" %s %.2f", role.c_str(), slope(later, role, own));
    }
    std::printf("\n");
  }
  std::printf("growth from report %d on (least squares), its own part: %.2f MiB per report in all;", half,
              slope(second_half, "", true));
  for (const auto& [role, mib] : last.own_mib) {
    result["own_mib_per_report_second_half"][role] = slope(second_half, role, true);
    std::printf(" %s %.2f", role.c_str(), slope(second_half, role, true));
  }
  std::printf("\n");

  const char* asked = std::getenv("QUILLORA_SOAK_RESULTS");
  const std::filesystem::path file =
      asked && *asked ? std::filesystem::path(asked)
                      : std::filesystem::path(QUILLORA_TEST_OUTPUT_DIR) / "soak-figures.json";
  std::ofstream(file) << result.dump(2) << "\n";
  std::printf("figures written to %s\n", file.c_str());
}

}  // namespace
}  // namespace quillora::testing
