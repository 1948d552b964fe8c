#include "platform/pdfkit/pdf_canvas_resources_p.h"

#include "platform/pdfkit/pdf_canvas.h"

#include <QtEndian>

#include <array>
#include <string>

namespace qd {

namespace {

using Handle = QPDFObjectHandle;

Handle name(const std::string& value) { return Handle::newName(value); }

// A dictionary copy with more entries in a sub-dictionary (/Font, /ExtGState).
Handle extendedSubdictionary(Handle resources, const std::string& key) {
  Handle sub = resources.getKey(key);
  return sub.isDictionary() ? sub.shallowCopy() : Handle::newDictionary();
}

// The ToUnicode map of the glyph-less font: every two-byte code is its own UTF-16 unit.
// Ranges never cross a change of the first byte, as the CMap format wants them.
std::string identityToUnicode() {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  char line[32];
  for (int block = 0; block < 256; block += 64) {  // at most 100 ranges a section
    cmap += "64 beginbfrange\n";
    for (int high = block; high < block + 64; ++high) {
      std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", high, high, high);
      cmap += line;
    }
    cmap += "endbfrange\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return cmap;
}

// Every code to glyph 1, two bytes per code.
std::string allCodesToGlyphOne() {
  std::string map(2 * 65536, '\0');
  for (size_t i = 1; i < map.size(); i += 2) map[i] = '\1';
  return map;
}

class TrueTypeWriter {
 public:
  void u16(quint16 v) { bytes_.append(char(v >> 8)).append(char(v & 0xFF)); }
  void u32(quint32 v) { u16(quint16(v >> 16)); u16(quint16(v & 0xFFFF)); }
  void zeros(int count) { bytes_.append(count, '\0'); }
  QByteArray take() { return std::move(bytes_); }

 private:
  QByteArray bytes_;
};

quint32 tableChecksum(const QByteArray& table) {
  QByteArray padded = table;
  padded.append((4 - padded.size() % 4) % 4, '\0');
  quint32 sum = 0;
  for (qsizetype i = 0; i < padded.size(); i += 4) sum += qFromBigEndian<quint32>(padded.constData() + i);
  return sum;
}

QByteArray makeGlyphlessTrueType() {
  constexpr quint16 kUnitsPerEm = 1000, kAdvance = kUnitsPerEm / 2;
  constexpr quint16 kGlyphs = 2;
  TrueTypeWriter w;
  std::array<std::pair<const char*, QByteArray>, 8> tables;  // sorted by tag, as the format wants

  tables[0] = {"glyf", QByteArray()};  // both glyphs are empty

  w.u32(0x00010000); w.u32(0x00010000);  // version, font revision
  w.u32(0);                              // checksum adjustment, set below
  w.u32(0x5F0F3CF5);                     // magic
  w.u16(0x000B);                         // baseline and left side bearing at 0, integer scaling
  w.u16(kUnitsPerEm);
  w.zeros(16);                           // created, modified
  w.u16(0); w.u16(0); w.u16(kAdvance); w.u16(kUnitsPerEm);  // bounding box
  w.u16(0); w.u16(1); w.u16(2);          // style, smallest size, direction hint
  w.u16(0); w.u16(0);                    // short offsets, glyph data format
  tables[1] = {"head", w.take()};

  w.u32(0x00010000);
  w.u16(kUnitsPerEm); w.u16(0); w.u16(0);  // ascender, descender, line gap
  w.u16(kAdvance);
  w.zeros(6);                             // side bearings, extent
  w.u16(1); w.zeros(14);                  // caret upright, offsets, reserved, metric format
  w.u16(kGlyphs);                         // one width per glyph
  tables[2] = {"hhea", w.take()};

  for (int i = 0; i < kGlyphs; ++i) { w.u16(kAdvance); w.u16(0); }
  tables[3] = {"hmtx", w.take()};

  w.zeros(2 * (kGlyphs + 1));  // every glyph starts and ends at 0: no outline
  tables[4] = {"loca", w.take()};

  w.u32(0x00010000); w.u16(kGlyphs);
  w.zeros(8); w.u16(2); w.zeros(16);  // no points or contours; zones as usual
  tables[5] = {"maxp", w.take()};

  w.u16(0); w.u16(0); w.u16(6);  // no names
  tables[6] = {"name", w.take()};

  w.u32(0x00030000); w.zeros(8); w.u32(1); w.zeros(16);  // no glyph names, fixed pitch
  tables[7] = {"post", w.take()};

  constexpr quint16 kTables = 8;
  w.u32(0x00010000); w.u16(kTables);
  w.u16(128); w.u16(3); w.u16(0);  // search range, entry selector, range shift for 8 tables
  quint32 offset = 12 + 16 * kTables;
  for (const auto& [tag, table] : tables) {
    w.u32(qFromBigEndian<quint32>(tag));
    w.u32(tableChecksum(table));
    w.u32(offset);
    w.u32(static_cast<quint32>(table.size()));
    offset += (table.size() + 3) / 4 * 4;
  }
  QByteArray font = w.take();
  for (const auto& [tag, table] : tables) {
    font += table;
    font.append((4 - table.size() % 4) % 4, '\0');
  }
  quint32 adjustment = 0xB1B0AFBA - tableChecksum(font);
  qsizetype headOffset = 12 + 16 * kTables + 0;  // glyf is empty, so head comes first
  qToBigEndian(adjustment, font.data() + headOffset + 8);
  return font;
}

}  // namespace

const QByteArray& glyphlessTrueType() {
  static const QByteArray font = makeGlyphlessTrueType();
  return font;
}

Handle CanvasResources::glyphlessFont() {
  if (glyphlessFont_.isInitialized()) return glyphlessFont_;
  const QByteArray& program = glyphlessTrueType();
  Handle fontFile = qpdf_.newStream(program.toStdString());
  fontFile.getDict().replaceKey("/Length1", Handle::newInteger(program.size()));

  Handle descriptor = Handle::newDictionary();
  descriptor.replaceKey("/Type", name("/FontDescriptor"));
  descriptor.replaceKey("/FontName", name("/GlyphLessFont"));
  descriptor.replaceKey("/Flags", Handle::newInteger(5));  // fixed pitch, symbolic
  descriptor.replaceKey("/FontBBox", Handle::newArray(Handle::Rectangle(0, 0, 500, 1000)));
  descriptor.replaceKey("/ItalicAngle", Handle::newInteger(0));
  // From the baseline up to the font size: a reader's box of a word is the word's box.
  // The descent is the least below 0 there is; readers take 0 for "unknown" and put in
  // their own guess of a third of the size.
  descriptor.replaceKey("/Ascent", Handle::newInteger(1000));
  descriptor.replaceKey("/Descent", Handle::newInteger(-1));
  descriptor.replaceKey("/CapHeight", Handle::newInteger(1000));
  descriptor.replaceKey("/StemV", Handle::newInteger(80));
  descriptor.replaceKey("/FontFile2", fontFile);

  Handle systemInfo = Handle::newDictionary();
  systemInfo.replaceKey("/Registry", Handle::newString("Adobe"));
  systemInfo.replaceKey("/Ordering", Handle::newString("Identity"));
  systemInfo.replaceKey("/Supplement", Handle::newInteger(0));

  Handle cidFont = Handle::newDictionary();
  cidFont.replaceKey("/Type", name("/Font"));
  cidFont.replaceKey("/Subtype", name("/CIDFontType2"));
  cidFont.replaceKey("/BaseFont", name("/GlyphLessFont"));
  cidFont.replaceKey("/CIDSystemInfo", systemInfo);
  cidFont.replaceKey("/FontDescriptor", qpdf_.makeIndirectObject(descriptor));
  cidFont.replaceKey("/DW", Handle::newInteger(static_cast<int>(kGlyphlessAdvance * 1000)));
  cidFont.replaceKey("/CIDToGIDMap", qpdf_.newStream(allCodesToGlyphOne()));

  Handle font = Handle::newDictionary();
  font.replaceKey("/Type", name("/Font"));
  font.replaceKey("/Subtype", name("/Type0"));
  font.replaceKey("/BaseFont", name("/GlyphLessFont"));
  font.replaceKey("/Encoding", name("/Identity-H"));
  font.replaceKey("/DescendantFonts", Handle::newArray(std::vector<Handle>{qpdf_.makeIndirectObject(cidFont)}));
  font.replaceKey("/ToUnicode", qpdf_.newStream(identityToUnicode()));
  glyphlessFont_ = qpdf_.makeIndirectObject(font);
  return glyphlessFont_;
}

Handle CanvasResources::resourcesFor(Handle pageResources, const PdfCanvas& canvas) {
  Handle resources = pageResources.isDictionary() ? pageResources.shallowCopy() : Handle::newDictionary();
  if (!canvas.fonts().empty() || !canvas.glyphlessFontName().isEmpty()) {
    Handle fonts = extendedSubdictionary(resources, "/Font");
    for (const auto& [resourceName, baseFont] : canvas.fonts()) {
      Handle font = Handle::newDictionary();
      font.replaceKey("/Type", name("/Font"));
      font.replaceKey("/Subtype", name("/Type1"));
      font.replaceKey("/BaseFont", name("/" + baseFont.toStdString()));
      font.replaceKey("/Encoding", name("/WinAnsiEncoding"));
      fonts.replaceKey("/" + resourceName.toStdString(), font);
    }
    if (!canvas.glyphlessFontName().isEmpty()) {
      fonts.replaceKey("/" + canvas.glyphlessFontName().toStdString(), glyphlessFont());
    }
    resources.replaceKey("/Font", fonts);
  }
  if (!canvas.fillOpacities().empty()) {
    Handle states = extendedSubdictionary(resources, "/ExtGState");
    for (const auto& [resourceName, alpha] : canvas.fillOpacities()) {
      Handle state = Handle::newDictionary();
      state.replaceKey("/Type", name("/ExtGState"));
      state.replaceKey("/ca", Handle::newReal(alpha, 3));
      states.replaceKey("/" + resourceName.toStdString(), state);
    }
    resources.replaceKey("/ExtGState", states);
  }
  return resources;
}

}  // namespace qd
