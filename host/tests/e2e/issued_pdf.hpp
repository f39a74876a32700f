#pragma once
// Following an issued PDF in the window walks: the URL pdf.js opens it from, the bytes behind
// that URL, and a copy saved through the real save dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/file_dialog_answers.hpp"
#include "e2e/page.hpp"
#include "images/data_url.hpp"
#include "shell/webdriver_session.hpp"
#include "support/file_bytes.hpp"

namespace quillora::testing {

// Records in window.__opened every URL the page's requests open from now on (pdf.js reads
// the copy with one); a statement, to begin a script with.
inline constexpr const char* kRecordOpened = R"(
  window.__opened = [];
  if (!window.__watching) {
    window.__watching = true;
    const open = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (method, url, ...rest) {
      window.__opened.push(String(url));
      return open.call(this, method, url, ...rest);
    };
  }
)";

// The bytes behind a private PDF URL, as base64, or {"failed": name} when the load fails
// (an asynchronous script of one argument, the URL).
inline constexpr const char* kFetchPdf = R"(
  const [url, done] = arguments;
  fetch(url).then(async (r) => {
    const bytes = new Uint8Array(await r.arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    done({ status: r.status, base64: btoa(text) });
  }, (e) => done({ failed: e.name }));)";

// "Salvar para compartilhar" through the real save dialog into `folder`: the dialog suggests
// `name`, the page says the copy is saved, and the file holds the bytes served at `url`.
inline void save_copy(WebDriverSession& session, Page& page, FileDialogAnswers& dialogs,
                      const std::filesystem::path& folder, const std::string& url, const std::string& name) {
  const auto served = session.execute_async(kFetchPdf, nlohmann::json::array({url}));
  ASSERT_TRUE(served.ok && served.value["status"] == 200) << served.value.dump();
  std::filesystem::create_directories(folder);
  dialogs.save_into(folder);
  ASSERT_TRUE(page.click(button("Salvar para compartilhar"))) << page.why();
  const auto save_dialog = dialogs.next_shown();
  ASSERT_TRUE(save_dialog);
  EXPECT_EQ(save_dialog->title, "Salvar cópia do laudo");
  EXPECT_EQ(save_dialog->suggested_name, name);
  ASSERT_EQ(save_dialog->answer, "accepted") << save_dialog->error;
  ASSERT_TRUE(page.find(text("Cópia salva. Agora você pode anexá-la no aplicativo de sua preferência.")))
      << page.why();
  const std::string saved = read_file(folder / save_dialog->suggested_name);
  EXPECT_EQ(saved.substr(0, 5), "%PDF-");
  // The JSON on the left: nlohmann 3.11.3 in C++20 compares a JSON with a string, not the reverse.
  EXPECT_EQ(served.value["base64"], images::base64_encode(saved)) << "the saved copy is not the PDF's bytes";
}

}  // namespace quillora::testing
