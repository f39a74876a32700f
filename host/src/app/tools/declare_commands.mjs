#!/usr/bin/env node
// Writes what follows from host/src/app/commands.json: the host's list of command names and the
// page's command names and argument types. The written files are checked in, so the page's
// tools work without a host build; `--check` fails when any of them differs from what this
// script writes, and scripts/check-format.sh runs it.
//
//   node host/src/app/tools/declare_commands.mjs          rewrite the files
//   node host/src/app/tools/declare_commands.mjs --check  only compare
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { answerRecords, answerTable, answerTableHeader, checkAnswers } from "./declare_answers.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "../../../..");
const declarationPath = join(root, "host/src/app/commands.json");
const self = relative(root, fileURLToPath(import.meta.url));
const source = relative(root, declarationPath);

const RUNS = { task: "CommandRun::task", at_once: "CommandRun::at_once" };
const CALLERS = { page: "CommandCaller::page", not_the_page: "CommandCaller::not_the_page" };

// Each value type: its C++ member type and the page's type for it.
const TYPES = {
  string: { cpp: "std::string", ts: "string" },
  bool: { cpp: "bool", ts: "boolean" },
  int32: { cpp: "std::int32_t", ts: "number" },
  uuid: { cpp: "Uuid", ts: "string" },
  record_uuid: { cpp: "RecordUuid", ts: "string" },
  uuid_list: { cpp: "std::vector<Uuid>", ts: "readonly string[]" },
  string_map: { cpp: "std::map<std::string, std::string>", ts: "Record<string, string>" },
  json: { cpp: "json::json", ts: "unknown" },
  channel: { cpp: null, ts: "ChannelReference" },
};

const fail = (message) => {
  throw new Error(`${source}: ${message}`);
};

export function camelCase(member) {
  return member.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());
}

function keyOf(member, keyCase) {
  if (keyCase === "snake_case") return member;
  if (keyCase === "camelCase") return camelCase(member);
  fail(`unknown key case "${keyCase}"`);
}

function parseType(text, where) {
  const optional = text.endsWith("?");
  const base = optional ? text.slice(0, -1) : text;
  return { base, optional, where };
}

// A record sent with "absent": "left_out" writes an absent field not at all, rather than null.
// Only a body the service receives has that form, so the record needs its service keys.
function checkAbsentForm(name, record) {
  if (record.absent === undefined) return;
  if (record.absent !== "left_out") fail(`record ${name}: absent is "left_out" or not given`);
  if (record.service_keys === undefined)
    fail(`record ${name}: absent fields are left out of a body only, and it has no service_keys`);
}

// Reads and checks the declaration: every name once, every type known, every record used.
export function readDeclaration(text) {
  const declaration = JSON.parse(text);
  const { records, commands } = declaration;
  const seen = new Set();
  const used = new Set();
  for (const command of commands) {
    const where = `command ${command.name}`;
    if (!/^[a-z][a-z0-9_]*$/.test(command.name)) fail(`${where}: a name is snake_case`);
    if (seen.has(command.name)) fail(`${where}: declared twice`);
    seen.add(command.name);
    if (!(command.run in RUNS)) fail(`${where}: run is one of ${Object.keys(RUNS).join(", ")}`);
    if (!(command.caller in CALLERS)) fail(`${where}: caller is one of ${Object.keys(CALLERS).join(", ")}`);
    for (const [key, type] of Object.entries(command.arguments)) {
      const { base } = parseType(type, where);
      if (base in records) used.add(base);
      else if (!(base in TYPES)) fail(`${where}: argument ${key} has the unknown type "${type}"`);
    }
  }
  for (const [name, record] of Object.entries(records)) {
    if (!used.has(name)) fail(`record ${name}: no command reads it`);
    const members = new Set();
    for (const field of record.fields) {
      const { base } = parseType(field.type, `record ${name}`);
      if (!(base in TYPES) || TYPES[base].cpp === null)
        fail(`record ${name}: ${field.member} has the type "${field.type}"`);
      if (members.has(field.member)) fail(`record ${name}: ${field.member} declared twice`);
      members.add(field.member);
    }
    keyOf("a", record.page_keys);
    if (record.service_keys !== undefined) keyOf("a", record.service_keys);
    checkAbsentForm(name, record);
  }
  checkAnswers(declaration, fail);
  return declaration;
}

function commandNamesHeader({ commands }) {
  const rows = commands.map((c) => `    CommandName{"${c.name}", ${RUNS[c.run]}, ${CALLERS[c.caller]}},`);
  const argumentRows = commands.flatMap((c) =>
    Object.entries(c.arguments).map(
      ([key, type]) => `    CommandArgument{"${c.name}", "${key}", "${type}"},`,
    ),
  );
  return `#pragma once
// Written by ${self} from ${source}:
// edit that file and run the script.
// Every command the program registers: its name, how the dispatcher runs it and whether the
// page calls it. The dispatcher test holds what the program registers against it, and the
// page's names test holds the page's calls (ui/src) against it.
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
${rows.join("\n")}
};

// Each command's arguments in the order its body reads them, with their declared types (a
// record's name, or a value's type; a ? ends what may be left out or null).
struct CommandArgument {
  std::string_view command;
  std::string_view key;
  std::string_view type;
};

inline constexpr std::array kCommandArguments = {
${argumentRows.join("\n")}
};

}  // namespace quillora
`;
}

function tsType(type, records) {
  const { base, optional } = parseType(type);
  const named = base in records ? base : TYPES[base].ts;
  return { text: optional && named !== "unknown" ? `${named} | null` : named, optional };
}

function pageDeclarations({ records, commands }) {
  const page = commands.filter((c) => c.caller === "page");
  const pageRecords = new Set();
  for (const command of page) {
    for (const type of Object.values(command.arguments)) {
      const { base } = parseType(type);
      if (base in records) pageRecords.add(base);
    }
  }
  const member = (key, type) => {
    const { text, optional } = tsType(type, records);
    return `  ${key}${optional ? "?" : ""}: ${text};`;
  };
  const recordTypes = Object.entries(records)
    .filter(([name]) => pageRecords.has(name))
    .map(([name, record]) => {
      const lines = record.fields.map((f) => {
        const key = keyOf(f.member, record.page_keys);
        // A defaulted field may be left out, as an optional one may.
        const type = f.defaulted !== undefined && !f.type.endsWith("?") ? `${f.type}?` : f.type;
        return member(key, type);
      });
      return `export type ${name} = {\n${lines.join("\n")}\n};`;
    });
  const commandRows = page.map((c) => {
    const entries = Object.entries(c.arguments);
    if (entries.length === 0) return `  ${c.name}: Record<string, never>;`;
    return `  ${c.name}: {\n${entries.map(([k, t]) => `  ${member(k, t)}`).join("\n")}\n  };`;
  });
  const answers = answerTable({ commands });
  return `// Written by ${self} from ${source}:
// edit that file and run the script.
// The commands the page calls, their arguments keyed as the host reads them, and their answers.
${answers.imports.join("\n")}
import type { ChannelReference } from '../channel';

${recordTypes.join("\n\n")}

export type PageCommandArguments = {
${commandRows.join("\n")}
};

export type PageCommand = keyof PageCommandArguments;

/** Every command the page calls, in the declaration's order. */
export const PAGE_COMMANDS: readonly PageCommand[] = [
${page.map((c) => `  '${c.name}',`).join("\n")}
];

/** A command's arguments, which may be left out where it takes none that are required. */
export type ArgumentsOf<C extends PageCommand> = Record<string, never> extends PageCommandArguments[C]
  ? [args?: PageCommandArguments[C]]
  : [args: PageCommandArguments[C]];

${answers.body}`;
}

function cppType(type) {
  const { base, optional } = parseType(type);
  return optional ? `std::optional<${TYPES[base].cpp}>` : TYPES[base].cpp;
}

function cppRecord(name, record) {
  const members = record.fields.map((f) => {
    const initial = f.defaulted ? ` = ${f.defaulted}` : "";
    const note = f.note ? `  // ${f.note}` : "";
    return `  ${cppType(f.type)} ${f.member}${initial};${note}`;
  });
  const list = (keyCase) =>
    record.fields
      .map((f) => {
        const reader = f.defaulted !== undefined ? "json::field_with_default" : "json::field";
        return `        ${reader}("${keyOf(f.member, keyCase)}", &R::${f.member})`;
      })
      .join(",\n");
  const fields = (fn, keyCase) => `  static constexpr auto ${fn}() {
    using R = ${name};
    return std::make_tuple(
${list(keyCase)});
  }`;
  const parts = [
    `struct ${name} {`,
    ...members,
    "",
    `  static constexpr std::string_view record_name = "${name}";`,
    fields("fields", record.page_keys),
  ];
  if (record.service_keys !== undefined) parts.push(fields("body_fields", record.service_keys));
  if (record.absent === "left_out") {
    parts.push("  // Its body leaves an absent field out, rather than sending null.");
    parts.push("  static constexpr bool absent_left_out = true;");
  }
  parts.push("};");
  return parts.join("\n");
}

function includesOf(header, records) {
  const system = new Set(["string_view", "tuple"]);
  const own = new Set(["json/read.hpp", ...(header.includes ?? [])]);
  for (const record of records) {
    for (const f of record.fields) {
      const { base, optional } = parseType(f.type);
      if (optional) system.add("optional");
      if (base === "string" || base === "string_map") system.add("string");
      if (base === "string_map") system.add("map");
      if (base === "int32") system.add("cstdint");
      if (base === "uuid_list") system.add("vector");
      if (base === "uuid" || base === "uuid_list") own.add("util/uuid.hpp");
      if (base === "record_uuid") own.add("workflow/record_uuid.hpp");
    }
    // A record sent on to the service goes as json::Body<Record>.
    if (record.service_keys !== undefined) own.add("json/record_body.hpp");
  }
  return [
    ...[...system].sort().map((h) => `#include <${h}>`),
    "",
    ...[...own].sort().map((h) => `#include "${h}"`),
  ].join("\n");
}

function recordHeaders({ headers, records }) {
  const files = {};
  for (const [path, header] of Object.entries(headers)) {
    const mine = Object.entries(records).filter(([, r]) => r.header === path);
    if (mine.length === 0) fail(`header ${path}: no record is written into it`);
    const about = header.about.map((line) => `// ${line}`).join("\n");
    files[`host/src/${path}`] = `#pragma once
// Written by ${self} from ${source}:
// edit that file and run the script.
${about}
${includesOf(
  header,
  mine.map(([, r]) => r),
)}

// clang-format off
namespace ${header.namespace} {

${mine.map(([name, r]) => cppRecord(name, r)).join("\n\n")}

}  // namespace ${header.namespace}
// clang-format on
`;
  }
  for (const [name, record] of Object.entries(records)) {
    if (!(record.header in headers)) fail(`record ${name}: the header "${record.header}" is not declared`);
  }
  return files;
}

// Every record once, for the fuzz target that reads each of them from the same bytes.
function fuzzRecords({ headers, records }) {
  const qualified = Object.entries(records).map(([name, r]) => {
    const ns = headers[r.header].namespace.replace(/^quillora(::)?/, "");
    return `    ${ns ? `${ns}::` : ""}${name}`;
  });
  const includes = Object.keys(headers)
    .sort()
    .map((h) => `#include "${h}"`);
  return `#pragma once
// Written by ${self} from ${source}:
// edit that file and run the script.
// Every argument record a command reads.
#include <tuple>

${includes.join("\n")}

namespace quillora {

// clang-format off
using DeclaredRecords = std::tuple<
${qualified.join(",\n")}>;
// clang-format on

}  // namespace quillora
`;
}

async function formatTs(text, filepath) {
  const prettier = await import(join(root, "ui/node_modules/prettier/index.mjs"));
  const options = JSON.parse(readFileSync(join(root, "ui/.prettierrc.json"), "utf8"));
  return prettier.format(text, { ...options, plugins: [], filepath });
}

export function readCheckedIn(path) {
  return readFileSync(join(root, path), "utf8");
}

export async function renderAll(text = readFileSync(declarationPath, "utf8")) {
  const declaration = readDeclaration(text);
  const page = "ui/src/lib/host/commands/declared.ts";
  const answers = "ui/src/lib/host/records/declared.ts";
  const written = `// Written by ${self} from ${source}:\n// edit that file and run the script.`;
  return {
    "host/src/app/command_names.hpp": commandNamesHeader(declaration),
    ...recordHeaders(declaration),
    "host/fuzz/declared_records.hpp": fuzzRecords(declaration),
    [page]: await formatTs(pageDeclarations(declaration), join(root, page)),
    [answers]: await formatTs(answerRecords(declaration, written), join(root, answers)),
    "host/tests/support/declared_answers.hpp": answerTableHeader(declaration, written),
  };
}

async function main() {
  const check = process.argv.includes("--check");
  let files;
  try {
    files = await renderAll();
  } catch (error) {
    console.error(error.message);
    process.exit(1);
  }
  const stale = [];
  for (const [path, text] of Object.entries(files)) {
    let current = null;
    try {
      current = readCheckedIn(path);
    } catch {
      current = null;
    }
    if (current === text) continue;
    stale.push(path);
    if (!check) writeFileSync(join(root, path), text);
  }
  if (check && stale.length > 0) {
    console.error(`Differs from ${source}: ${stale.join(", ")}. Run node ${self}.`);
    process.exit(1);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await main();
