/*
 * Holds two compile-time tables that describe the command interface as plain data: one row per
 * command name, and one row per argument a command takes. The tables are joined only by the
 * command's name, so a name has to be spelled the same in both. Nothing here registers or runs
 * anything; a command becomes callable when a body is added to the Dispatcher under the same name,
 * and matching there is exact. A row and its body therefore have to change together.
 */
#pragma once
// Written by host/src/app/tools/declare_commands.mjs from host/src/app/commands.json:
// edit that file and run the script.
// Every command the program registers: its name, how the dispatcher runs it and whether the
// page calls it. The dispatcher test holds what the program registers against it, and the
// page's names test holds the page's calls (ui/src) against it.
#include <array>
#include <string_view>

namespace quillora {

// Mirrors the two ways the Dispatcher runs a body: task goes with add_task and is answered from
// the pool, at_once goes with add_immediate and is answered on the calling thread before invoke
// returns. A body marked at_once must therefore be short and never wait on the network, a file or
// a dialog.
enum class CommandRun { task, at_once };

// A command the page never calls is one of the service's that no screen uses: only the host's
// own tests call it, and it is not counted among the page's names.
enum class CommandCaller { page, not_the_page };

// One row of kCommandNames. The last two fields are independent of each other: runtime_info, for
// example, is answered at once and yet is not called by the page.
struct CommandName {
  // Views a string literal, which lives as long as the program, so the table can be constexpr and
  // its rows can be copied freely.
  std::string_view name;
  // Corresponds to the bool beside each name in Dispatcher::registered(): at_once is true there,
  // task is false.
  CommandRun run;
  CommandCaller caller;
};

// The array's length is deduced from the rows, which is why each one spells out CommandName and no
// count has to be kept in step. Rows are grouped by subject, not sorted, while
// Dispatcher::registered() sorts by name; a comparison has to sort or search rather than walk both
// in parallel. Six rows are at_once, among them stop_dictation and page_copy.
inline constexpr std::array kCommandNames = {
    CommandName{"bootstrap_session", CommandRun::task, CommandCaller::page},
    CommandName{"logout", CommandRun::task, CommandCaller::page},
    CommandName{"watch_session_notices", CommandRun::at_once, CommandCaller::page},
    CommandName{"delete_account", CommandRun::task, CommandCaller::page},
    CommandName{"login_crm", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"request_sms_code", CommandRun::task, CommandCaller::page},
    CommandName{"request_whatsapp_code", CommandRun::task, CommandCaller::page},
    CommandName{"verify_whatsapp_code", CommandRun::task, CommandCaller::page},
    CommandName{"runtime_info", CommandRun::at_once, CommandCaller::not_the_page},
    CommandName{"get_report_schema", CommandRun::task, CommandCaller::page},
    CommandName{"pick_worksheet_files", CommandRun::task, CommandCaller::page},
    CommandName{"discard_worksheet_file", CommandRun::task, CommandCaller::page},
    CommandName{"open_report_pdf", CommandRun::task, CommandCaller::page},
    CommandName{"save_report_pdf", CommandRun::task, CommandCaller::page},
    CommandName{"discard_report_pdf", CommandRun::at_once, CommandCaller::page},
    CommandName{"process_worksheet", CommandRun::task, CommandCaller::page},
    CommandName{"builder_conclusion", CommandRun::task, CommandCaller::page},
    CommandName{"builder_measurements", CommandRun::task, CommandCaller::page},
    CommandName{"validate_report", CommandRun::task, CommandCaller::page},
    CommandName{"recalculate_report", CommandRun::task, CommandCaller::page},
    CommandName{"generate_report", CommandRun::task, CommandCaller::page},
    CommandName{"get_report_revision", CommandRun::task, CommandCaller::page},
    CommandName{"get_report_history", CommandRun::task, CommandCaller::page},
    CommandName{"list_report_templates", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"import_report_template", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"save_report_template", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"delete_report_template", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"get_training", CommandRun::task, CommandCaller::page},
    CommandName{"upload_training", CommandRun::task, CommandCaller::page},
    CommandName{"retry_training", CommandRun::task, CommandCaller::page},
    CommandName{"training_file", CommandRun::task, CommandCaller::page},
    CommandName{"start_dictation", CommandRun::task, CommandCaller::page},
    CommandName{"stop_dictation", CommandRun::at_once, CommandCaller::page},
    CommandName{"get_me", CommandRun::task, CommandCaller::page},
    CommandName{"update_profile", CommandRun::task, CommandCaller::page},
    CommandName{"update_reference_preferences", CommandRun::task, CommandCaller::page},
    CommandName{"get_doctor_signature", CommandRun::task, CommandCaller::page},
    CommandName{"save_doctor_signature", CommandRun::task, CommandCaller::page},
    CommandName{"get_ledger", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"list_clinics", CommandRun::task, CommandCaller::page},
    CommandName{"create_clinic", CommandRun::task, CommandCaller::page},
    CommandName{"update_clinic", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"update_clinic_by_id", CommandRun::task, CommandCaller::page},
    CommandName{"activate_clinic", CommandRun::task, CommandCaller::page},
    CommandName{"archive_clinic", CommandRun::task, CommandCaller::page},
    CommandName{"pick_clinic_logo", CommandRun::task, CommandCaller::page},
    CommandName{"upload_clinic_logo", CommandRun::task, CommandCaller::page},
    CommandName{"get_clinic_logo", CommandRun::task, CommandCaller::page},
    CommandName{"delete_clinic_logo", CommandRun::task, CommandCaller::page},
    CommandName{"search_patients", CommandRun::task, CommandCaller::page},
    CommandName{"create_patient", CommandRun::task, CommandCaller::page},
    CommandName{"update_patient", CommandRun::task, CommandCaller::page},
    CommandName{"delete_patient", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"resolve_review_patient", CommandRun::task, CommandCaller::page},
    CommandName{"create_equipment", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"update_equipment", CommandRun::task, CommandCaller::not_the_page},
    CommandName{"keep_page_copy", CommandRun::at_once, CommandCaller::page},
    CommandName{"page_copy", CommandRun::at_once, CommandCaller::page},
};

// Each command's arguments in the order its body reads them, with their declared types (a
// record's name, or a value's type; a ? ends what may be left out or null).
struct CommandArgument {
  // Repeated on each row of a command with more than one argument: update_patient has a row for id
  // and another for input.
  std::string_view command;
  // The exact, case-sensitive key in the JSON arguments object. It is not uniform between
  // commands: get_clinic_logo reads clinicId where upload_clinic_logo reads id, and a call using
  // the wrong one is told that the required key is missing.
  std::string_view key;
  // Lower-case words such as uuid, uuid_list, json or channel are value types, and capitalised
  // ones such as PatientInput are records. A channel is the page's {"__channel__": id} reference,
  // which CommandArgs reads with get_channel instead of get.
  std::string_view type;
};

// Row order within a command matters, because arguments are read one by one and the first bad one
// ends the call: if process_worksheet is called with neither key, the refusal names ids and not
// context. A command with no rows, such as logout, takes no arguments. Only two arguments may be
// left out or null, builder of start_dictation and copy of keep_page_copy; for those,
// CommandArgs::get_optional gives an empty optional where get would refuse.
inline constexpr std::array kCommandArguments = {
    CommandArgument{"watch_session_notices", "events", "channel"},
    CommandArgument{"login_crm", "input", "LoginInput"},
    CommandArgument{"request_sms_code", "input", "WhatsAppCodeInput"},
    CommandArgument{"request_whatsapp_code", "input", "WhatsAppCodeInput"},
    CommandArgument{"verify_whatsapp_code", "input", "WhatsAppVerification"},
    CommandArgument{"pick_worksheet_files", "current", "uuid_list"},
    CommandArgument{"discard_worksheet_file", "id", "uuid"},
    CommandArgument{"open_report_pdf", "id", "uuid"},
    CommandArgument{"save_report_pdf", "handle", "uuid"},
    CommandArgument{"discard_report_pdf", "handle", "uuid"},
    CommandArgument{"process_worksheet", "ids", "uuid_list"},
    CommandArgument{"process_worksheet", "context", "json"},
    CommandArgument{"builder_conclusion", "input", "json"},
    CommandArgument{"builder_measurements", "input", "json"},
    CommandArgument{"validate_report", "input", "ValidateReportInput"},
    CommandArgument{"recalculate_report", "input", "ReportDataInput"},
    CommandArgument{"generate_report", "input", "GenerateReportInput"},
    CommandArgument{"get_report_revision", "id", "uuid"},
    CommandArgument{"list_report_templates", "examples", "bool"},
    CommandArgument{"import_report_template", "ids", "uuid_list"},
    CommandArgument{"import_report_template", "reportKind", "string"},
    CommandArgument{"save_report_template", "input", "TemplateInput"},
    CommandArgument{"delete_report_template", "id", "uuid"},
    CommandArgument{"get_training", "reportKind", "string"},
    CommandArgument{"upload_training", "ids", "uuid_list"},
    CommandArgument{"upload_training", "reportKind", "string"},
    CommandArgument{"retry_training", "id", "uuid"},
    CommandArgument{"training_file", "id", "uuid"},
    CommandArgument{"start_dictation", "events", "channel"},
    CommandArgument{"start_dictation", "builder", "json?"},
    CommandArgument{"stop_dictation", "cancel", "bool"},
    CommandArgument{"update_profile", "input", "ProfileInput"},
    CommandArgument{"update_reference_preferences", "input", "ReferencePreferencesInput"},
    CommandArgument{"save_doctor_signature", "input", "json"},
    CommandArgument{"update_clinic", "input", "ClinicInput"},
    CommandArgument{"update_clinic_by_id", "id", "uuid"},
    CommandArgument{"update_clinic_by_id", "input", "ClinicInput"},
    CommandArgument{"activate_clinic", "id", "uuid"},
    CommandArgument{"archive_clinic", "id", "uuid"},
    CommandArgument{"upload_clinic_logo", "id", "uuid"},
    CommandArgument{"get_clinic_logo", "clinicId", "uuid"},
    CommandArgument{"search_patients", "query", "string"},
    CommandArgument{"create_patient", "input", "PatientInput"},
    CommandArgument{"update_patient", "id", "uuid"},
    CommandArgument{"update_patient", "input", "PatientInput"},
    CommandArgument{"delete_patient", "id", "uuid"},
    CommandArgument{"resolve_review_patient", "input", "ResolveReviewPatientInput"},
    CommandArgument{"create_equipment", "input", "EquipmentInput"},
    CommandArgument{"update_equipment", "id", "uuid"},
    CommandArgument{"update_equipment", "input", "EquipmentInput"},
    CommandArgument{"keep_page_copy", "copy", "string?"},
};

}  // namespace quillora
