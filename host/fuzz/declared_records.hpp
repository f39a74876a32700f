#pragma once
// Written by host/src/app/tools/declare_commands.mjs from host/src/app/commands.json:
// edit that file and run the script.
// Every argument record a command reads.
#include <tuple>

#include "account/account_records.hpp"
#include "session/sign_in_records.hpp"
#include "workflow/report_inputs.hpp"

namespace quillora {

// clang-format off
using DeclaredRecords = std::tuple<
    account::ProfileInput,
    account::ReferencePreferencesInput,
    account::ClinicInput,
    account::PatientInput,
    account::ResolveReviewPatientInput,
    account::EquipmentInput,
    WhatsAppCodeInput,
    WhatsAppVerification,
    LoginInput,
    GenerateReportInput,
    ValidateReportInput,
    ReportDataInput,
    TemplateInput>;
// clang-format on

}  // namespace quillora
