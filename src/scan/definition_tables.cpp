/*
 * Builds the process and digest tables from the definition database. Each loader walks the
 * definitions in number order and copies the texts a row needs into the table's own arena. It
 * calls onRow for each row as it is made, then reverses the rows so the newest comes first. Texts
 * that many rows share (types, kinds) are looked up in a SharedTexts first, so the arena holds one
 * copy of each. A stop request, checked before each definition, ends a load early with the rows
 * made so far.
 */
#include "scan/definition_tables.h"

#include <algorithm>

#include "common/text.h"

namespace scan {
namespace {

// A null flags pointer never stops a load; a set stopRequest also clears busy before the loader
// breaks out.
bool stopRequested(WorkFlags* flags) {
  if (!flags || flags->stopRequest.load() == 0) return false;
  flags->busy.store(0);
  return true;
}

// The arena's copy of a text that many rows share (a type, a kind), made once.
std::string_view sharedCopy(TextArena& texts, SharedTexts& shared, std::string_view text) {
  // The arena copy is remembered as its own key, because the caller's text (a field of a
  // Definition) is gone after the current definition.
  if (const std::string_view* known = shared.find(text)) return *known;
  const std::string_view copy = texts.add(text);
  shared.remember(copy, copy);
  return copy;
}

}  // namespace

std::string fileNameOf(std::string_view path) { return std::string(text::afterLastBackslash(path)); }

bool isProcessFileName(std::string_view fileName) {
  // The extension is the text after the last dot, and a name without a dot is compared whole:
  // "a.tar.exe" and "exe" match, "run.Exe" does not.
  const size_t dot = fileName.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? fileName : fileName.substr(dot + 1);
  return ext == "exe" || ext == "EXE";
}

ProcessDefinitionRow ProcessRowView::copy() const {
  return {std::string(fileName), std::string(name), std::string(path), std::string(type), std::string(kind)};
}

DigestRow DigestRowView::copy() const {
  return {std::string(fileName), std::string(name), std::string(type), std::string(digest), std::string(size)};
}

ProcessRowView ProcessTable::operator[](size_t i) const {
  const Row& row = rows_[i];
  return {text::afterLastBackslash(row.path), row.name, row.path, row.type, row.kind};
}

std::vector<ProcessDefinitionRow> ProcessTable::copies() const {
  std::vector<ProcessDefinitionRow> rows;
  for (size_t i = 0; i < size(); ++i) rows.push_back((*this)[i].copy());
  return rows;
}

DigestRowView DigestTable::operator[](size_t i) const {
  const Row& row = rows_[i];
  // Only the record start is kept. The size field begins after the file name and its "#", and the
  // digest after the size and its "#": for "a.dll#120#…", size is at record+6 and the digest at
  // record+10.
  const char* size = row.record + row.fileNameLength + 1;
  const char* digest = size + row.sizeLength + 1;
  return {{row.record, row.fileNameLength},
          {row.name, row.nameLength},
          {row.type, row.typeLength},
          {digest, row.digestLength},
          {size, row.sizeLength}};
}

std::vector<DigestRow> DigestTable::copies() const {
  std::vector<DigestRow> rows;
  for (size_t i = 0; i < size(); ++i) rows.push_back((*this)[i].copy());
  return rows;
}

ProcessTable loadProcessDefinitions(const DefinitionDatabase& db, const ItemPathContext& context, WorkFlags* flags,
                                    const std::function<void(const ProcessRowView&)>& onRow) {
  ProcessTable table;
  SharedTexts shared;
  for (int i : db.definitionNumbers()) {
    if (stopRequested(flags)) break;
    const Definition d = db.definition(i, /*withRegistry=*/false);
    std::string_view name, type;  // kept once a row needs them
    bool kept = false;
    for (const FileItem& item : d.files) {
      const std::string path = expandItemPath(item.path, item.kind, context, Expansion::DesktopAndWindows);
      if (!isProcessFileName(text::afterLastBackslash(path))) continue;
      // The name and type enter the arena only when a definition gives its first .exe row, so a
      // definition without one adds nothing.
      if (!kept) {
        name = table.texts_.add(d.name);
        type = sharedCopy(table.texts_, shared, d.info);
        kept = true;
      }
      table.rows_.push_back({table.texts_.add(path), name, type, sharedCopy(table.texts_, shared, item.kind)});
      // The row just pushed is the last one, because the reversal comes only after every
      // definition is read.
      if (onRow) onRow(table[table.size() - 1]);
    }
  }
  std::reverse(table.rows_.begin(), table.rows_.end());
  return table;
}

DigestTable loadDigestDefinitions(const DefinitionDatabase& db, WorkFlags* flags,
                                  const std::function<void(const DigestRowView&)>& onRow) {
  // A stored value of at most kMaxValueBytes decodes to fewer bytes, and
  // each byte is at most three in UTF-8: a row's lengths fit 16 bits.
  static_assert(IniFile::kMaxValueBytes * 3 < 0xFFFF);
  DigestTable table;
  const std::vector<IniFile::SectionId> sections = db.digestDefinitionSections();
  // Most digest definitions hold one item.
  table.rows_.reserve(sections.size());
  DigestDefinitionReader reader(db);
  RecordDecoder decoder;
  // Keyed by the stored text of a type, which lives as long as `db`.
  SharedTexts types;
  for (IniFile::SectionId section : sections) {
    if (stopRequested(flags)) break;
    reader.read(section);
    // A section with no File<n> record up to its FileCount makes no row, and its name and type are
    // never decoded.
    if (reader.records().empty()) continue;
    const std::string_view name = table.texts_.add(decoder.view(reader.name(), /*repeats=*/true));
    std::string_view type;
    // The type is keyed by its stored Base64 text, so a type shared by many definitions is decoded
    // and copied once.
    if (const std::string_view* known = types.find(reader.info())) {
      type = *known;
    } else {
      type = table.texts_.add(decoder.view(reader.info(), /*repeats=*/true));
      types.remember(reader.info(), type);
    }
    for (std::string_view value : reader.records()) {
      // This view lasts only until the next decoder.view call, so the record is copied into the
      // arena below before the next value is decoded.
      const std::string_view record = decoder.view(value, /*repeats=*/false);
      const std::optional<DigestItemView> fields = digestItemFields(record);
      if (!fields) continue;
      // The three fields and the two "#" between them, nothing after.
      const size_t kept = static_cast<size_t>(fields->digest.data() + fields->digest.size() - record.data());
      table.rows_.push_back({table.texts_.add(record.substr(0, kept)).data(), name.data(), type.data(),
                             static_cast<uint16_t>(fields->fileName.size()),
                             static_cast<uint16_t>(fields->size.size()),
                             static_cast<uint16_t>(fields->digest.size()), static_cast<uint16_t>(name.size()),
                             static_cast<uint16_t>(type.size())});
      if (onRow) onRow(table[table.size() - 1]);
    }
  }
  std::reverse(table.rows_.begin(), table.rows_.end());
  return table;
}

}  // namespace scan
