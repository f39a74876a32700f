#pragma once
// Every command the program registers: its name, how the dispatcher runs it and whether the
// page calls it. This is the one list of names. The dispatcher test holds what the program
// registers against it, and the page's names test holds the page's calls (ui/src) against it,
// so a command is added here, registered by its subsystem and called from the page's
// lib/host/commands/ in one change.
#include <array>
#include <string_view>

namespace quillora {

enum class CommandRun { task, at_once };

// A command the page never calls is one of the service's that no screen uses: only the host's
// own tests call it, and it is not counted among the page's names.
enum class CommandCaller { page, not_the_page };

struct CommandName {
  std::string_view name;
  CommandRun run;
  CommandCaller caller;
};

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

}  // namespace quillora
