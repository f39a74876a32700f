/*
 * Describes the account records as plain structs plus compile-time tables that tie JSON keys to
 * members. A record's fields() gives the camelCase keys of the page's input, and body_fields(),
 * where there is one, gives the snake_case keys of the body sent to the service. Both tables point
 * at the same members, so a value read under one key is written under the other with no copying
 * between structs. Optional members keep an absent value apart from an empty one.
 */
#pragma once
// Written by host/src/app/tools/declare_commands.mjs from host/src/app/commands.json:
// edit that file and run the script.
// The records the account commands read from the page and the bodies they send.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/read.hpp"
#include "json/record_body.hpp"
#include "util/uuid.hpp"

// clang-format off
namespace quillora::account {

// Every member is optional, so a profile with only some values can be held without inventing the
// rest.
struct ProfileInput {
  std::optional<std::string> full_name;
  std::optional<std::string> crm;
  std::optional<std::string> crm_uf;
  std::optional<std::string> rqe;
  std::optional<std::string> specialty;

  static constexpr std::string_view record_name = "ProfileInput";
  // The tables return auto because each entry depends on its member's type, which gives every
  // record its own tuple type.
  static constexpr auto fields() {
    using R = ProfileInput;
    return std::make_tuple(
        json::field("fullName", &R::full_name),
        json::field("crm", &R::crm),
        json::field("crmUf", &R::crm_uf),
        json::field("rqe", &R::rqe),
        json::field("specialty", &R::specialty));
  }
  // Only two keys differ from the page's: a "fullName" read into full_name leaves as "full_name",
  // and "crmUf" as "crm_uf".
  static constexpr auto body_fields() {
    using R = ProfileInput;
    return std::make_tuple(
        json::field("full_name", &R::full_name),
        json::field("crm", &R::crm),
        json::field("crm_uf", &R::crm_uf),
        json::field("rqe", &R::rqe),
        json::field("specialty", &R::specialty));
  }
};

// The one record here without body_fields(), so it declares no second set of keys for a body.
struct ReferencePreferencesInput {
  // Free-form names mapped to text values; the map holds one value per name and iterates in name
  // order.
  std::map<std::string, std::string> preferences;

  static constexpr std::string_view record_name = "ReferencePreferencesInput";
  static constexpr auto fields() {
    using R = ReferencePreferencesInput;
    return std::make_tuple(
        json::field("preferences", &R::preferences));
  }
};

// All members are optional, the name included, so the struct itself does not tell a new clinic
// from a partial change.
struct ClinicInput {
  std::optional<std::string> name;
  std::optional<std::string> address;
  std::optional<std::string> phone;
  std::optional<std::string> whatsapp;
  std::optional<std::string> email;
  std::optional<std::string> website;
  std::optional<std::string> cnpj;
  // The only number among the clinic's values; being optional, it keeps a given 0 distinct from no
  // value.
  std::optional<std::int32_t> report_retention_years;
  std::optional<std::string> label;

  static constexpr std::string_view record_name = "ClinicInput";
  static constexpr auto fields() {
    using R = ClinicInput;
    return std::make_tuple(
        json::field("name", &R::name),
        json::field("address", &R::address),
        json::field("phone", &R::phone),
        json::field("whatsapp", &R::whatsapp),
        json::field("email", &R::email),
        json::field("website", &R::website),
        json::field("cnpj", &R::cnpj),
        json::field("reportRetentionYears", &R::report_retention_years),
        json::field("label", &R::label));
  }
  // A member added to the struct must be listed here and in fields(): missing from one table it
  // still compiles, but is not read or not sent.
  static constexpr auto body_fields() {
    using R = ClinicInput;
    return std::make_tuple(
        json::field("name", &R::name),
        json::field("address", &R::address),
        json::field("phone", &R::phone),
        json::field("whatsapp", &R::whatsapp),
        json::field("email", &R::email),
        json::field("website", &R::website),
        json::field("cnpj", &R::cnpj),
        json::field("report_retention_years", &R::report_retention_years),
        json::field("label", &R::label));
  }
};

// The name and birth date are plain strings, so unlike cpf they have no absent state.
struct PatientInput {
  std::string full_name;
  std::optional<std::string> cpf;  // "" is a CPF of no characters, not an absent one
  std::string birthdate_iso;

  static constexpr std::string_view record_name = "PatientInput";
  static constexpr auto fields() {
    using R = PatientInput;
    return std::make_tuple(
        json::field("fullName", &R::full_name),
        json::field("cpf", &R::cpf),
        json::field("birthdateIso", &R::birthdate_iso));
  }
  static constexpr auto body_fields() {
    using R = PatientInput;
    return std::make_tuple(
        json::field("full_name", &R::full_name),
        json::field("cpf", &R::cpf),
        json::field("birthdate_iso", &R::birthdate_iso));
  }
};

// Ties a patient's identity data to an existing patient_id and a report kind; the extraction
// record and its proof are separate optionals, so the struct allows either without the other.
struct ResolveReviewPatientInput {
  Uuid patient_id;
  std::string full_name;
  std::optional<std::string> cpf;
  std::string birthdate_iso;
  std::string report_kind;
  std::optional<json::json> extracted_original;  // the extraction record, kept whole
  std::optional<std::string> extraction_proof;

  static constexpr std::string_view record_name = "ResolveReviewPatientInput";
  static constexpr auto fields() {
    using R = ResolveReviewPatientInput;
    return std::make_tuple(
        json::field("patientId", &R::patient_id),
        json::field("fullName", &R::full_name),
        json::field("cpf", &R::cpf),
        json::field("birthdateIso", &R::birthdate_iso),
        json::field("reportKind", &R::report_kind),
        json::field("extractedOriginal", &R::extracted_original),
        json::field("extractionProof", &R::extraction_proof));
  }
  // Each of the seven members appears under its snake_case key except "cpf", which is spelled the
  // same in both tables.
  static constexpr auto body_fields() {
    using R = ResolveReviewPatientInput;
    return std::make_tuple(
        json::field("patient_id", &R::patient_id),
        json::field("full_name", &R::full_name),
        json::field("cpf", &R::cpf),
        json::field("birthdate_iso", &R::birthdate_iso),
        json::field("report_kind", &R::report_kind),
        json::field("extracted_original", &R::extracted_original),
        json::field("extraction_proof", &R::extraction_proof));
  }
};

// Manufacturer and model are plain strings, while the three identifiers may each be absent on
// their own.
struct EquipmentInput {
  std::string manufacturer;
  std::string model;
  std::optional<std::string> serial_number;
  std::optional<std::string> asset_tag;
  std::optional<std::string> anvisa_registration;  // the device's registration at ANVISA
  // A bool has no absent state, so it starts as false and both tables list it through
  // field_with_default instead of field.
  bool archived = false;

  static constexpr std::string_view record_name = "EquipmentInput";
  static constexpr auto fields() {
    using R = EquipmentInput;
    return std::make_tuple(
        json::field("manufacturer", &R::manufacturer),
        json::field("model", &R::model),
        json::field("serialNumber", &R::serial_number),
        json::field("assetTag", &R::asset_tag),
        json::field("anvisaRegistration", &R::anvisa_registration),
        json::field_with_default("archived", &R::archived));
  }
  static constexpr auto body_fields() {
    using R = EquipmentInput;
    return std::make_tuple(
        json::field("manufacturer", &R::manufacturer),
        json::field("model", &R::model),
        json::field("serial_number", &R::serial_number),
        json::field("asset_tag", &R::asset_tag),
        json::field("anvisa_registration", &R::anvisa_registration),
        json::field_with_default("archived", &R::archived));
  }
};

}  // namespace quillora::account
// clang-format on
