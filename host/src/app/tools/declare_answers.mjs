// The answer half of host/src/app/commands.json: the records the page checks each command's
// answer with. declare_commands.mjs reads the declaration and calls these to check the answers
// and to write the page's records and its command-to-answer table.
import { camelCase } from "./declare_commands.mjs";

// Each value kind: the page's zod expression for it (records/values.ts names most of them).
const KINDS = {
  text: "text",
  non_empty_text: "nonEmptyText",
  integer: "integer",
  number: "number",
  bool: "z.boolean()",
  uuid: "uuid",
  iso_date: "isoDate",
  date_time: "isoDateTime",
  json: "jsonValue",
  json_map: "jsonMap",
  text_map: "textMap",
  null: "z.null()",
};
const FROM_VALUES = new Set(Object.values(KINDS).filter((kind) => !kind.startsWith("z.")));

const OBJECTS = { kept: "z.looseObject", dropped: "z.object", refused: "z.strictObject" };
const KEY_CASES = new Set(["snake_case", "camelCase"]);
const UNCHECKED = "unchecked";

// What a field may say besides its member and type.
const FIELD_WORDS = new Set([
  "member",
  "type",
  "note",
  "optional",
  "default",
  "min",
  "max",
  "prefix",
  "pattern",
  "one_of",
]);

// Which kinds each narrowing applies to.
const NARROWING = {
  min: ["integer", "number"],
  max: ["integer", "number"],
  prefix: ["text"],
  pattern: ["text"],
  one_of: ["text"],
};

/** A field's key as the wire spells it, from its member and its record's key case. */
export function answerKey(member, keyCase) {
  return keyCase === "camelCase" ? camelCase(member) : member;
}

/** `Name[]…?`: the base, how many lists wrap it, and whether it may be null. */
export function parseAnswerType(text) {
  const match = /^([A-Za-z_][A-Za-z0-9_]*)((?:\[\])*)(\??)$/.exec(text ?? "");
  if (match === null) return null;
  return { base: match[1], lists: match[2].length / 2, nullable: match[3] === "?" };
}

function kindOf(entry) {
  if ("from" in entry) return "from";
  if ("one_of" in entry) return "enum";
  if ("list_of" in entry) return "list";
  if ("cases" in entry) return "union";
  return "record";
}

// Checks every answer record and every page command's answer; `fail` throws with the message.
export function checkAnswers({ answers, commands }, fail) {
  if (answers === undefined || typeof answers.records !== "object") fail("answers: no records");
  const declared = new Set();
  const used = new Set();
  const checkType = (text, where, { allowUnchecked = false } = {}) => {
    if (allowUnchecked && text === UNCHECKED) return null;
    const type = parseAnswerType(text);
    if (type === null) fail(`${where}: "${text}" is not a type`);
    if (type.base in KINDS) return type;
    if (!declared.has(type.base)) {
      const later = type.base in answers.records;
      fail(
        `${where}: ${later ? `uses ${type.base} before it is declared` : `has the unknown type "${text}"`}`,
      );
    }
    used.add(type.base);
    return type;
  };
  const checkFields = (fields, where, keyCase, members = new Set()) => {
    if (!Array.isArray(fields)) fail(`${where}: fields is a list`);
    for (const field of fields) {
      const at = `${where}: ${field.member}`;
      if (!/^[a-z][a-z0-9_]*$/.test(field.member ?? "")) fail(`${at}: a member is snake_case`);
      if (members.has(answerKey(field.member, keyCase))) fail(`${at} declared twice`);
      members.add(answerKey(field.member, keyCase));
      const unknown = Object.keys(field).filter((word) => !FIELD_WORDS.has(word));
      if (unknown.length > 0) fail(`${at}: "${unknown[0]}" is not a word of a field`);
      const type = checkType(field.type, at);
      for (const [narrowing, kinds] of Object.entries(NARROWING)) {
        if (narrowing in field && !kinds.includes(type.base))
          fail(`${at}: ${narrowing} narrows only ${kinds.join(" or ")}`);
      }
      if ("pattern" in field) new RegExp(field.pattern);
      if ("default" in field && field.optional) fail(`${at}: takes a default or is optional, not both`);
    }
  };
  for (const [name, entry] of Object.entries(answers.records)) {
    const where = `answer ${name}`;
    if (!/^[A-Z][A-Za-z0-9]*$/.test(name)) fail(`${where}: a record's name is PascalCase`);
    const kind = kindOf(entry);
    if (kind === "enum" && (!Array.isArray(entry.one_of) || entry.one_of.length === 0))
      fail(`${where}: one_of lists its texts`);
    if (kind === "list") checkType(entry.list_of, where);
    if (kind === "record" || kind === "union") {
      if (!KEY_CASES.has(entry.keys)) fail(`${where}: keys is snake_case or camelCase`);
      if (!(entry.unknown_keys in OBJECTS))
        fail(`${where}: unknown_keys is one of ${Object.keys(OBJECTS).join(", ")}`);
      const members = new Set();
      checkFields(entry.fields, where, entry.keys, members);
      if (kind === "union") {
        if (typeof entry.by !== "string" || members.has(entry.by))
          fail(`${where}: by names a key no field has`);
        const cases = Object.entries(entry.cases);
        if (cases.length < 2) fail(`${where}: a union has two cases or more`);
        for (const [label, fields] of cases)
          checkFields(fields, `${where} (${label})`, entry.keys, new Set(members));
      }
    }
    declared.add(name);
  }
  for (const command of commands) {
    const where = `command ${command.name}`;
    if (command.answer === undefined) {
      if (command.caller === "page") fail(`${where}: a page command declares its answer`);
      continue;
    }
    checkType(command.answer, `${where}: answer`, { allowUnchecked: true });
  }
  for (const name of declared) if (!used.has(name)) fail(`answer ${name}: no command's answer holds it`);
}

function regexLiteral(pattern) {
  return `/${pattern.replace(/\//g, "\\/")}/`;
}

function typeExpression(type, field = {}) {
  let expression = KINDS[type.base] ?? type.base;
  if (field.one_of) expression = `z.enum(${JSON.stringify(field.one_of)})`;
  if (field.min !== undefined) expression += `.min(${field.min})`;
  if (field.max !== undefined) expression += `.max(${field.max})`;
  if (typeof field.prefix === "string") expression += `.startsWith(${JSON.stringify(field.prefix)})`;
  if (Array.isArray(field.prefix)) {
    const tests = field.prefix.map((prefix) => `value.startsWith(${JSON.stringify(prefix)})`);
    expression += `.refine((value) => ${tests.join(" || ")})`;
  }
  if (field.pattern !== undefined) expression += `.regex(${regexLiteral(field.pattern)})`;
  for (let i = 0; i < type.lists; i++) expression = `z.array(${expression})`;
  if (type.nullable && field.optional) return `${expression}.nullish()`;
  if (type.nullable) expression += ".nullable()";
  if (field.optional) expression += ".optional()";
  if ("default" in field) {
    const value = JSON.stringify(field.default);
    // A list or a map is made afresh for each answer, never shared between them.
    expression +=
      typeof field.default === "object" && field.default !== null
        ? `.default(() => ${value})`
        : `.default(${value})`;
  }
  return expression;
}

function fieldLine(field, keyCase) {
  const key = answerKey(field.member, keyCase);
  const expression = typeExpression(parseAnswerType(field.type), field);
  const line = key === expression ? `${key},` : `${key}: ${expression},`;
  return field.note ? `${line} // ${field.note}` : line;
}

function objectExpression(unknownKeys, lines) {
  return `${OBJECTS[unknownKeys]}({\n${lines.join("\n")}\n})`;
}

function recordExpression(entry) {
  const lines = (fields) => fields.map((f) => fieldLine(f, entry.keys));
  switch (kindOf(entry)) {
    case "enum":
      return `z.enum(${JSON.stringify(entry.one_of)})`;
    case "list":
      return `z.array(${typeExpression(parseAnswerType(entry.list_of))})`;
    case "union": {
      // Each case: the shared fields, the text that tells it apart, then its own fields.
      const cases = Object.entries(entry.cases).map(([label, fields]) =>
        objectExpression(entry.unknown_keys, [
          ...lines(entry.fields),
          `${entry.by}: z.literal(${JSON.stringify(label)}),`,
          ...lines(fields),
        ]),
      );
      return `z.discriminatedUnion(${JSON.stringify(entry.by)}, [${cases.join(", ")}])`;
    }
    default:
      return objectExpression(entry.unknown_keys, lines(entry.fields));
  }
}

/** The page's answer records (ui/src/lib/host/records/declared.ts), unformatted. */
export function answerRecords({ answers }, header) {
  const values = new Set();
  const imports = new Map();
  const blocks = [];
  const note = (entry) =>
    entry.note ? `/** ${entry.note[0].toUpperCase()}${entry.note.slice(1)}. */\n` : "";
  for (const [name, entry] of Object.entries(answers.records)) {
    if (kindOf(entry) === "from") {
      imports.set(entry.from, [...(imports.get(entry.from) ?? []), name]);
      continue;
    }
    const expression = recordExpression(entry);
    for (const word of expression.match(/\b[a-zA-Z]+\b/g)) if (FROM_VALUES.has(word)) values.add(word);
    blocks.push(
      `${note(entry)}export const ${name} = ${expression};\nexport type ${name} = z.output<typeof ${name}>;`,
    );
  }
  const importLines = [...imports].map(
    ([from, names]) => `import { ${names.sort().join(", ")} } from '${from}';`,
  );
  return `${header}
// The records the page checks each command's answer with.
${importLines.join("\n")}
import { z } from '$lib/zod';
import { ${[...values].sort().join(", ")} } from './values';

${blocks.join("\n\n")}
`;
}

/** The page's table from each command to the record its answer is checked with. */
export function answerTable({ commands }) {
  const page = commands.filter((c) => c.caller === "page");
  const names = new Set();
  const rows = page.map((c) => {
    if (c.answer === UNCHECKED) return `  ${c.name}: unchecked,`;
    const type = parseAnswerType(c.answer);
    if (!(type.base in KINDS)) names.add(type.base);
    return `  ${c.name}: ${typeExpression(type)},`;
  });
  const values = new Set(
    page
      .map((c) => (c.answer === UNCHECKED ? null : KINDS[parseAnswerType(c.answer).base]))
      .filter((kind) => kind !== undefined && kind !== null && FROM_VALUES.has(kind)),
  );
  return {
    imports: [
      `import { z } from '$lib/zod';`,
      `import { ${[...names].sort().join(", ")} } from '../records/declared';`,
      ...(values.size > 0 ? [`import { ${[...values].sort().join(", ")} } from '../records/values';`] : []),
    ],
    body: `// An answer the page ignores or takes whole is handed on unchecked.
const unchecked = z.unknown();

/** The record each command's answer is checked with. */
export const PAGE_ANSWERS = {
${rows.join("\n")}
} satisfies Record<PageCommand, z.ZodType>;

/** What a command resolves with once its answer passed its record. */
export type AnswerOf<C extends PageCommand> = z.output<(typeof PAGE_ANSWERS)[C]>;
`,
  };
}

const cppText = (text) => JSON.stringify(text ?? "");
const cppBound = (bound) => (bound === undefined ? "std::nullopt" : String(bound));

/** The host tests' copy of every page command's answer and every answer record's fields. */
export function answerTableHeader({ answers, commands }, header) {
  const commandRows = commands
    .filter((c) => c.caller === "page")
    .map((c) => `    DeclaredAnswer{"${c.name}", "${c.answer}"},`);
  const recordRows = [];
  const fieldRows = [];
  const field = (record, when, f, keyCase) =>
    fieldRows.push(
      `    AnswerField{"${record}", ${cppText(when)}, "${answerKey(f.member, keyCase)}", "${f.type}", ` +
        `${Boolean(f.optional || "default" in f)}, ${cppText(f.one_of?.join("|"))}, ` +
        `${cppText([f.prefix ?? []].flat().join("|"))}, ${cppBound(f.min)}, ${cppBound(f.max)}},`,
    );
  for (const [name, entry] of Object.entries(answers.records)) {
    const kind = kindOf(entry);
    const detail = kind === "enum" ? entry.one_of.join("|") : kind === "list" ? entry.list_of : "";
    recordRows.push(
      `    AnswerRecord{"${name}", "${kind}", ${cppText(entry.unknown_keys)}, ${cppText(entry.by)}, ${cppText(detail)}},`,
    );
    if (kind !== "record" && kind !== "union") continue;
    for (const f of entry.fields) field(name, "", f, entry.keys);
    for (const [label, fields] of Object.entries(entry.cases ?? {}))
      for (const f of fields) field(name, label, f, entry.keys);
  }
  return `#pragma once
${header}
// Every page command's declared answer and every answer record's keys as the wire spells them,
// for the host tests that hold a command's real answer against its declaration.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// clang-format off
namespace quillora::test_support {

struct DeclaredAnswer {
  std::string_view command;
  std::string_view type;  // a record, a type in the answers' form, or unchecked
};

inline constexpr std::array kDeclaredAnswers = {
${commandRows.join("\n")}
};

// A record's form: record, union (told apart by \`by\`), enum (\`detail\` its texts, | between
// them), list (\`detail\` its item's type) or from (kept by the page alone).
struct AnswerRecord {
  std::string_view name;
  std::string_view form;
  std::string_view unknown_keys;
  std::string_view by;
  std::string_view detail;
};

inline constexpr std::array kAnswerRecords = {
${recordRows.join("\n")}
};

// A field of a record, or of one case of a union (\`when\`); texts in one_of and prefixes have
// | between them.
struct AnswerField {
  std::string_view record;
  std::string_view when;
  std::string_view key;
  std::string_view type;
  bool may_be_absent;
  std::string_view one_of;
  std::string_view prefixes;
  std::optional<std::int64_t> min;
  std::optional<std::int64_t> max;
};

inline constexpr std::array kAnswerFields = {
${fieldRows.join("\n")}
};

}  // namespace quillora::test_support
// clang-format on
`;
}
