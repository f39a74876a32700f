#pragma once
// The records the account commands read from the page and the bodies they send. The page
// writes camelCase keys (`fields`); the service reads snake_case ones (`body_fields`), and a
// record goes out as `Body<Record>`: every field present, an absent one as null.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/read.hpp"
#include "util/uuid.hpp"

namespace quillora::account {

template <class T>
struct Body : T {
  static constexpr std::string_view record_name = T::record_name;
  static constexpr auto fields() { return T::body_fields(); }
};
template <class T>
Body<T> body_of(const T& record) {
  return Body<T>{record};
}

struct ProfileInput {
  std::optional<std::string> full_name;
  std::optional<std::string> crm;
  std::optional<std::string> crm_uf;
  std::optional<std::string> rqe;
  std::optional<std::string> specialty;

  static constexpr std::string_view record_name = "ProfileInput";
  static constexpr auto fields() {
    return std::make_tuple(
        json::field("fullName", &ProfileInput::full_name), json::field("crm", &ProfileInput::crm),
        json::field("crmUf", &ProfileInput::crm_uf), json::field("rqe", &ProfileInput::rqe),
        json::field("specialty", &ProfileInput::specialty));
  }
  static constexpr auto body_fields() {
    return std::make_tuple(
        json::field("full_name", &ProfileInput::full_name), json::field("crm", &ProfileInput::crm),
        json::field("crm_uf", &ProfileInput::crm_uf), json::field("rqe", &ProfileInput::rqe),
        json::field("specialty", &ProfileInput::specialty));
  }
};

// Sent as it is read: the one key is the same on both sides.
struct ReferencePreferencesInput {
  std::map<std::string, std::string> preferences;

  static constexpr std::string_view record_name = "ReferencePreferencesInput";
  static constexpr auto fields() {
    return std::make_tuple(json::field("preferences", &ReferencePreferencesInput::preferences));
  }
};

struct ClinicInput {
  std::optional<std::string> name;
  std::optional<std::string> address;
  std::optional<std::string> phone;
  std::optional<std::string> whatsapp;
  std::optional<std::string> email;
  std::optional<std::string> website;
  std::optional<std::string> cnpj;
  std::optional<std::int32_t> report_retention_years;
  std::optional<std::string> label;

  static constexpr std::string_view record_name = "ClinicInput";
  static constexpr auto fields() {
    return std::make_tuple(
        json::field("name", &ClinicInput::name), json::field("address", &ClinicInput::address),
        json::field("phone", &ClinicInput::phone), json::field("whatsapp", &ClinicInput::whatsapp),
        json::field("email", &ClinicInput::email), json::field("website", &ClinicInput::website),
        json::field("cnpj", &ClinicInput::cnpj),
        json::field("reportRetentionYears", &ClinicInput::report_retention_years),
        json::field("label", &ClinicInput::label));
  }
  static constexpr auto body_fields() {
    return std::make_tuple(
        json::field("name", &ClinicInput::name), json::field("address", &ClinicInput::address),
        json::field("phone", &ClinicInput::phone), json::field("whatsapp", &ClinicInput::whatsapp),
        json::field("email", &ClinicInput::email), json::field("website", &ClinicInput::website),
        json::field("cnpj", &ClinicInput::cnpj),
        json::field("report_retention_years", &ClinicInput::report_retention_years),
        json::field("label", &ClinicInput::label));
  }
};

struct PatientInput {
  std::string full_name;
  std::optional<std::string> cpf;  // "" is a CPF of no characters, not an absent one
  std::string birthdate_iso;

  static constexpr std::string_view record_name = "PatientInput";
  static constexpr auto fields() {
    return std::make_tuple(json::field("fullName", &PatientInput::full_name),
                           json::field("cpf", &PatientInput::cpf),
                           json::field("birthdateIso", &PatientInput::birthdate_iso));
  }
  static constexpr auto body_fields() {
    return std::make_tuple(json::field("full_name", &PatientInput::full_name),
                           json::field("cpf", &PatientInput::cpf),
                           json::field("birthdate_iso", &PatientInput::birthdate_iso));
  }
};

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
    return std::make_tuple(json::field("patientId", &R::patient_id), json::field("fullName", &R::full_name),
                           json::field("cpf", &R::cpf), json::field("birthdateIso", &R::birthdate_iso),
                           json::field("reportKind", &R::report_kind),
                           json::field("extractedOriginal", &R::extracted_original),
                           json::field("extractionProof", &R::extraction_proof));
  }
  static constexpr auto body_fields() {
    using R = ResolveReviewPatientInput;
    return std::make_tuple(json::field("patient_id", &R::patient_id), json::field("full_name", &R::full_name),
                           json::field("cpf", &R::cpf), json::field("birthdate_iso", &R::birthdate_iso),
                           json::field("report_kind", &R::report_kind),
                           json::field("extracted_original", &R::extracted_original),
                           json::field("extraction_proof", &R::extraction_proof));
  }
};

struct EquipmentInput {
  std::string manufacturer;
  std::string model;
  std::optional<std::string> serial_number;
  std::optional<std::string> asset_tag;
  std::optional<std::string> anvisa_registration;  // the device's registration at ANVISA
  bool archived = false;

  static constexpr std::string_view record_name = "EquipmentInput";
  static constexpr auto fields() {
    using R = EquipmentInput;
    return std::make_tuple(json::field("manufacturer", &R::manufacturer), json::field("model", &R::model),
                           json::field("serialNumber", &R::serial_number),
                           json::field("assetTag", &R::asset_tag),
                           json::field("anvisaRegistration", &R::anvisa_registration),
                           json::field_with_default("archived", &R::archived));
  }
  static constexpr auto body_fields() {
    using R = EquipmentInput;
    return std::make_tuple(
        json::field("manufacturer", &R::manufacturer), json::field("model", &R::model),
        json::field("serial_number", &R::serial_number), json::field("asset_tag", &R::asset_tag),
        json::field("anvisa_registration", &R::anvisa_registration), json::field("archived", &R::archived));
  }
};

}  // namespace quillora::account
