// The e-invoice script: reads e-invoice XML (UN/CEFACT CII of ZUGFeRD 2.x, Factur-X and
// XRechnung; UBL 2.1 Invoice and CreditNote of XRechnung and Peppol BIS 3; ZUGFeRD 1.0),
// renders it as a readable PDF, and reads the invoice XML that a hybrid PDF carries.
//
// The engine offers ES2016 and nothing of a browser or of Node, so the script brings its
// own XML parser, base64, UTF-8 and inflate. The parser never expands a document type
// declaration or an entity beyond the five predefined ones: outside XML must not be able
// to make the parser grow without bound ("billion laughs").
//
// Entry points (asynchronous: resolve and reject come first):
//   swiftAsyncPdfFromXml(resolve, reject, xmlText, language)
//       -> { success: true, pdfData: <base64>, info: <values> }
//   swiftAsyncPdfFromJson(resolve, reject, invoice, language)
//       -> { success: true, pdfData: <base64>, info: <values> }; invoice is the model below
//   swiftAsyncParseZugferdPdf(resolve, reject, pdfBase64)
//       -> { success: true, fileName, info: <values> }; rejects a PDF without an invoice
//
// <values> are the recognised values of the document: "date" (day number yyyymmdd),
// "gross", "tax", "taxRate" (one rate) or "taxes" ([[rate, amount], ...]), "iban",
// "currency", "ocr" (false), "credit" (true for a credit note, whose amounts are then
// positive) and "text" (seller name and address first, then the invoice).
//
// The invoice model, shared by all syntaxes and by swiftAsyncPdfFromJson:
//   { number, typeCode, issueDate ("YYYY-MM-DD"), dueDate, currency, buyerReference,
//     orderReference, seller: party, buyer: party, iban, bic, accountName, paymentTerms,
//     notes: [text], lines: [{ id, name, description, quantity, unit, price, net, rate }],
//     taxes: [{ category, rate, basis, amount }],
//     totals: { lines, allowances, charges, net, tax, gross, prepaid, rounding, due } }
//   party: { name, tradingName, addressLines: [text], postcode, city, country, vatId,
//            email, phone }
// Amounts are numbers; a missing amount is left out.

"use strict";

var EINVOICE_LIMITS = {
  xmlCharacters: 32 * 1024 * 1024,  // longer XML texts are refused before parsing
  xmlDepth: 200,                    // deeper nesting is refused
  inflatedBytes: 16 * 1024 * 1024,  // an embedded file inflating to more is refused
  pdfBytes: 256 * 1024 * 1024,
};

var EMBEDDED_INVOICE_NAMES = ["factur-x.xml", "zugferd-invoice.xml", "xrechnung.xml"];

function einvoiceLog(level, message) {
  if (typeof nativeLogInfo === "function") nativeLogInfo(level, "einvoice.js", message);
}

function EInvoiceError(message) {
  this.name = "EInvoiceError";
  this.message = message;
}
EInvoiceError.prototype = Object.create(Error.prototype);
EInvoiceError.prototype.constructor = EInvoiceError;
EInvoiceError.prototype.toString = function() {
  return this.message;
};

function fail(message) {
  throw new EInvoiceError(message);
}

// ---------------------------------------------------------------------------------------
// Bytes: base64, UTF-8, Latin-1

var BASE64_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
var BASE64_CODES = (function() {
  var codes = new Uint8Array(64);
  for (var i = 0; i < 64; i++) codes[i] = BASE64_ALPHABET.charCodeAt(i);
  return codes;
})();
var BASE64_VALUES = (function() {
  var values = new Int16Array(128).fill(-1);
  for (var i = 0; i < 64; i++) values[BASE64_ALPHABET.charCodeAt(i)] = i;
  return values;
})();

// Standard base64 (white space skipped) to bytes.
function base64Decode(text) {
  var clean = text.replace(/[ \t\r\n]+/g, "");
  if (!/^[A-Za-z0-9+\/]*={0,2}$/.test(clean) || clean.length % 4 === 1) fail("The data is not valid base64.");
  clean = clean.replace(/=+$/, "");
  var whole = clean.length - clean.length % 4;
  var out = new Uint8Array(whole / 4 * 3 + Math.max(0, clean.length % 4 - 1));
  var o = 0, i = 0;
  for (; i < whole; i += 4) {
    var quad = (BASE64_VALUES[clean.charCodeAt(i)] << 18) | (BASE64_VALUES[clean.charCodeAt(i + 1)] << 12) |
        (BASE64_VALUES[clean.charCodeAt(i + 2)] << 6) | BASE64_VALUES[clean.charCodeAt(i + 3)];
    out[o++] = quad >> 16;
    out[o++] = (quad >> 8) & 0xff;
    out[o++] = quad & 0xff;
  }
  if (clean.length - whole >= 2) {
    var rest = (BASE64_VALUES[clean.charCodeAt(i)] << 18) | (BASE64_VALUES[clean.charCodeAt(i + 1)] << 12) |
        (clean.length - whole === 3 ? BASE64_VALUES[clean.charCodeAt(i + 2)] << 6 : 0);
    out[o++] = rest >> 16;
    if (clean.length - whole === 3) out[o++] = (rest >> 8) & 0xff;
  }
  return out;
}

// Bytes, or a text of character codes below 256, to standard base64 without line breaks.
// The output's codes go into one typed array and become text in large slices: a string per
// character would fill the engine's heap, whose collections then take the square of the size.
function base64Encode(data) {
  var byteAt = typeof data === "string" ? function(i) {
    return data.charCodeAt(i) & 0xff;
  } : function(i) {
    return data[i];
  };
  var n = data.length, i = 0, o = 0;
  var out = new Uint8Array(Math.ceil(n / 3) * 4);
  for (; i + 2 < n; i += 3) {
    var triple = (byteAt(i) << 16) | (byteAt(i + 1) << 8) | byteAt(i + 2);
    out[o++] = BASE64_CODES[triple >> 18];
    out[o++] = BASE64_CODES[(triple >> 12) & 63];
    out[o++] = BASE64_CODES[(triple >> 6) & 63];
    out[o++] = BASE64_CODES[triple & 63];
  }
  if (i < n) {
    var rest = byteAt(i) << 16 | (i + 1 < n ? byteAt(i + 1) << 8 : 0);
    out[o++] = BASE64_CODES[rest >> 18];
    out[o++] = BASE64_CODES[(rest >> 12) & 63];
    out[o++] = i + 1 < n ? BASE64_CODES[(rest >> 6) & 63] : 61;  // "="
    out[o++] = 61;
  }
  return textFromCodes(out, o);
}

// Character codes to a text, in slices small enough for apply(); the engine wants a plain
// array there and fills one fastest element by element.
function textFromCodes(codes, length) {
  var parts = [], slice = new Array(8192);
  for (var start = 0; start < length; start += 8192) {
    var count = Math.min(8192, length - start);
    if (count < slice.length) slice = new Array(count);
    for (var i = 0; i < count; i++) slice[i] = codes[start + i];
    parts.push(String.fromCharCode.apply(null, slice));
  }
  return parts.join("");
}

function latin1Decode(bytes) {
  return textFromCodes(bytes, bytes.length);
}

// UTF-8 to text; malformed sequences become U+FFFD. The engine's own decoder serves well-
// formed text, many times faster than the loop below.
function utf8Decode(bytes) {
  var start = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  try {
    return decodeURIComponent(escape(latin1Decode(bytes.subarray(start))));
  } catch (malformed) {
    return utf8DecodeReplacing(bytes.subarray(start));
  }
}

function utf8DecodeReplacing(bytes) {
  var units = new Uint16Array(bytes.length);
  var n = 0, i = 0;
  while (i < bytes.length) {
    var b = bytes[i];
    var need = b < 0x80       ? 0 :
        b >= 0xc2 && b < 0xe0 ? 1 :
        b >= 0xe0 && b < 0xf0 ? 2 :
        b >= 0xf0 && b < 0xf5 ? 3 :
                                -1;
    var code = need === 0 ? b : need === 1 ? b & 0x1f : need === 2 ? b & 0x0f : b & 0x07;
    var ok = need >= 0 && i + need < bytes.length;
    for (var k = 1; ok && k <= need; k++) {
      var next = bytes[i + k];
      if ((next & 0xc0) !== 0x80)
        ok = false;
      else
        code = (code << 6) | (next & 0x3f);
    }
    if (ok &&
        ((need === 2 && (code < 0x800 || (code >= 0xd800 && code < 0xe000))) ||
         (need === 3 && (code < 0x10000 || code > 0x10ffff))))
      ok = false;
    if (!ok) {
      units[n++] = 0xfffd;
      i += 1;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      units[n++] = 0xd800 + (code >> 10);
      units[n++] = 0xdc00 + (code & 0x3ff);
    } else {
      units[n++] = code;
    }
    i += need + 1;
  }
  return textFromCodes(units, n);
}

// The text of XML bytes by their byte order mark or the encoding their declaration names.
function xmlTextFromBytes(bytes) {
  if ((bytes[0] === 0xfe && bytes[1] === 0xff) || (bytes[0] === 0xff && bytes[1] === 0xfe)) {
    var bigEndian = bytes[0] === 0xfe;
    var units = new Uint16Array((bytes.length - 2) >> 1);
    for (var i = 0; i < units.length; i++) {
      var a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
      units[i] = bigEndian ? (a << 8) | b : (b << 8) | a;
    }
    return textFromCodes(units, units.length);
  }
  var head = latin1Decode(bytes.subarray(0, Math.min(bytes.length, 200)));
  var declared = /^\s*<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._-]+)["']/.exec(head);
  if (declared && /^(iso-?8859-?1|latin-?1|us-ascii|windows-1252)$/i.test(declared[1]))
    return latin1Decode(bytes);
  return utf8Decode(bytes);
}

// ---------------------------------------------------------------------------------------
// Inflate (RFC 1951, with or without the zlib wrapper of RFC 1950)

var INFLATE_LENGTH_BASE = [
  3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258
];
var INFLATE_LENGTH_EXTRA =
    [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
var INFLATE_DIST_BASE = [
  1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
  193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577
];
var INFLATE_DIST_EXTRA =
    [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];
var INFLATE_CODE_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

// A canonical Huffman code from code lengths as a lookup table indexed by the next
// maxBits input bits (deflate sends codes from their first bit, so indexes are the codes
// reversed); each entry is symbol << 4 | code length, 0 for no code.
function huffmanTable(lengths, offset, count) {
  var maxBits = 1, counts = new Uint16Array(16), next = new Uint16Array(16);
  for (var i = 0; i < count; i++) {
    counts[lengths[offset + i]]++;
    if (lengths[offset + i] > maxBits) maxBits = lengths[offset + i];
  }
  counts[0] = 0;
  for (var len = 1, code = 0; len < 16; len++) {
    code = (code + counts[len - 1]) << 1;
    next[len] = code;
  }
  var lookup = new Int32Array(1 << maxBits);
  for (var symbol = 0; symbol < count; symbol++) {
    var length = lengths[offset + symbol];
    if (!length) continue;
    var assigned = next[length]++, reversed = 0;
    for (var b = 0; b < length; b++) reversed |= ((assigned >> b) & 1) << (length - 1 - b);
    for (var fill = reversed; fill < lookup.length; fill += 1 << length)
      lookup[fill] = (symbol << 4) | length;
  }
  return {lookup: lookup, maxBits: maxBits, mask: (1 << maxBits) - 1};
}

var INFLATE_FIXED = (function() {
  var lengths = new Uint8Array(320);
  for (var i = 0; i < 144; i++) lengths[i] = 8;
  for (i = 144; i < 256; i++) lengths[i] = 9;
  for (i = 256; i < 280; i++) lengths[i] = 7;
  for (i = 280; i < 288; i++) lengths[i] = 8;
  for (i = 288; i < 320; i++) lengths[i] = 5;
  return {literals: huffmanTable(lengths, 0, 288), distances: huffmanTable(lengths, 288, 30)};
})();

// The inflated bytes; fails on damaged data and when they would exceed maxBytes.
function inflate(input, maxBytes) {
  var pos = 0, bitBuffer = 0, bitCount = 0, padBits = 0;
  var out = new Uint8Array(Math.min(maxBytes, Math.max(1024, input.length * 4)));
  var outLength = 0;

  if (input.length >= 2 && (input[0] & 0x0f) === 8 && ((input[0] << 8) | input[1]) % 31 === 0) {
    if (input[1] & 0x20) fail("The compressed data needs a preset dictionary.");
    pos = 2;
  }
  // Past the end of the input come zero bits, which may be looked at but not consumed.
  function refill(n) {
    while (bitCount < n) {
      var byte = 0;
      if (pos < input.length)
        byte = input[pos++];
      else
        padBits += 8;
      bitBuffer |= byte << bitCount;
      bitCount += 8;
    }
  }
  function consume(n) {
    if (n > bitCount - padBits) fail("The compressed data ends too early.");
    bitBuffer >>>= n;
    bitCount -= n;
  }
  function bits(n) {
    if (n === 0) return 0;
    refill(n);
    var value = bitBuffer & ((1 << n) - 1);
    consume(n);
    return value;
  }
  function decode(table) {
    refill(table.maxBits);
    var entry = table.lookup[bitBuffer & table.mask];
    if (!entry) fail("The compressed data is damaged.");
    consume(entry & 15);
    return entry >> 4;
  }
  function grow(extra) {
    if (outLength + extra > maxBytes)
      fail("The embedded file is larger than " + maxBytes + " bytes when inflated.");
    var grown = new Uint8Array(Math.min(maxBytes, Math.max(out.length * 2, outLength + extra)));
    grown.set(out.subarray(0, outLength));
    out = grown;
  }
  function block(literals, distances) {
    for (;;) {
      var symbol = decode(literals);
      if (symbol < 256) {
        if (outLength === out.length) grow(1);
        out[outLength++] = symbol;
      } else if (symbol === 256) {
        return;
      } else {
        symbol -= 257;
        if (symbol >= 29) fail("The compressed data is damaged.");
        var length = INFLATE_LENGTH_BASE[symbol] + bits(INFLATE_LENGTH_EXTRA[symbol]);
        var distSymbol = decode(distances);
        if (distSymbol >= 30) fail("The compressed data is damaged.");
        var distance = INFLATE_DIST_BASE[distSymbol] + bits(INFLATE_DIST_EXTRA[distSymbol]);
        if (distance > outLength) fail("The compressed data is damaged.");
        if (outLength + length > out.length) grow(length);
        for (var k = 0; k < length; k++, outLength++) out[outLength] = out[outLength - distance];
      }
    }
  }
  function dynamicTables() {
    var literalCount = bits(5) + 257, distanceCount = bits(5) + 1, codeCount = bits(4) + 4;
    var lengths = new Uint8Array(320);
    for (var i = 0; i < codeCount; i++) lengths[INFLATE_CODE_ORDER[i]] = bits(3);
    var codeTable = huffmanTable(lengths, 0, 19);
    lengths = new Uint8Array(320);
    var n = 0;
    while (n < literalCount + distanceCount) {
      var symbol = decode(codeTable);
      var repeat = 0, value = 0;
      if (symbol < 16) {
        lengths[n++] = symbol;
        continue;
      } else if (symbol === 16) {
        if (n === 0) fail("The compressed data is damaged.");
        value = lengths[n - 1];
        repeat = 3 + bits(2);
      } else if (symbol === 17) {
        repeat = 3 + bits(3);
      } else {
        repeat = 11 + bits(7);
      }
      if (n + repeat > literalCount + distanceCount) fail("The compressed data is damaged.");
      while (repeat--) lengths[n++] = value;
    }
    var distanceLengths = new Uint8Array(30);
    distanceLengths.set(lengths.subarray(literalCount, literalCount + distanceCount));
    return {
      literals: huffmanTable(lengths, 0, literalCount),
      distances: huffmanTable(distanceLengths, 0, 30)
    };
  }

  var last = 0;
  do {
    last = bits(1);
    var type = bits(2);
    if (type === 0) {
      // Stored: the rest of the current byte is skipped; whole bytes still buffered come first.
      consume(bitCount & 7);
      var header = [];
      while (header.length < 4 && bitCount - padBits >= 8) header.push(bits(8));
      while (header.length < 4 && pos < input.length) header.push(input[pos++]);
      if (header.length < 4) fail("The compressed data ends too early.");
      var length = header[0] | (header[1] << 8);
      if ((length ^ 0xffff) !== (header[2] | (header[3] << 8))) fail("The compressed data is damaged.");
      if (pos + length > input.length) fail("The compressed data ends too early.");
      if (outLength + length > out.length) grow(length);
      out.set(input.subarray(pos, pos + length), outLength);
      outLength += length;
      pos += length;
    } else if (type === 1) {
      block(INFLATE_FIXED.literals, INFLATE_FIXED.distances);
    } else if (type === 2) {
      var tables = dynamicTables();
      block(tables.literals, tables.distances);
    } else {
      fail("The compressed data is damaged.");
    }
  } while (!last);
  return out.subarray(0, outLength);
}

// ---------------------------------------------------------------------------------------
// XML: elements with local names, attributes and text; no DTD, no entities but the five

var XML_PREDEFINED_ENTITIES = {lt: "<", gt: ">", amp: "&", quot: "\"", apos: "'"};

function xmlDecodeEntities(text) {
  if (text.indexOf("&") < 0) return text;
  return text.replace(/&([^;&<\s]{0,32});?/g, function(whole, name) {
    if (whole[whole.length - 1] !== ";") fail("The XML has a bare \"&\".");
    if (name[0] === "#") {
      var code =
          name[1] === "x" || name[1] === "X" ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      if (!(code > 0 && code <= 0x10ffff) || (code >= 0xd800 && code < 0xe000)) {
        fail("The XML has an invalid character reference &" + name + ";.");
      }
      return String.fromCodePoint(code);
    }
    if (!Object.prototype.hasOwnProperty.call(XML_PREDEFINED_ENTITIES, name)) {
      fail("The XML uses the entity &" + name + "; that is not defined (entities are not read).");
    }
    return XML_PREDEFINED_ENTITIES[name];
  });
}

function XmlElement(qualifiedName, attributes) {
  var colon = qualifiedName.indexOf(":");
  this.name = colon < 0 ? qualifiedName : qualifiedName.slice(colon + 1);  // the local name
  this.qualifiedName = qualifiedName;
  this.attributes = attributes;  // local name -> value
  this.children = [];
  this.textParts = [];
}
XmlElement.prototype.text = function() {
  return this.textParts.join("").trim();
};
XmlElement.prototype.attribute = function(name) {
  return Object.prototype.hasOwnProperty.call(this.attributes, name) ? this.attributes[name] : undefined;
};

var XML_NAME = /[A-Za-z_\u00c0-\uffff][-A-Za-z0-9._:\u00b7\u00c0-\uffff]*/y;
var XML_ATTRIBUTE =
    /\s*([A-Za-z_\u00c0-\uffff][-A-Za-z0-9._:\u00b7\u00c0-\uffff]*)\s*=\s*("[^"<]*"|'[^'<]*')/y;

// The root element of the XML text. Fails with a readable message on malformed, truncated
// or over-deep XML, and on any document type declaration.
function parseXml(text) {
  if (typeof text !== "string" || text.length === 0) fail("The XML text is empty.");
  if (text.length > EINVOICE_LIMITS.xmlCharacters) fail("The XML text is too long.");
  var pos = text.charCodeAt(0) === 0xfeff ? 1 : 0;
  var stack = [], root = null;

  function openElement(lt) {
    XML_NAME.lastIndex = lt + 1;
    var name = XML_NAME.exec(text);
    if (!name) fail("The XML has a malformed tag at character " + lt + ".");
    var p = XML_NAME.lastIndex, attributes = {};
    for (;;) {
      XML_ATTRIBUTE.lastIndex = p;
      var attribute = XML_ATTRIBUTE.exec(text);
      if (!attribute) break;
      var attributeName = attribute[1], colon = attributeName.indexOf(":");
      attributes[colon < 0 ? attributeName : attributeName.slice(colon + 1)] =
          xmlDecodeEntities(attribute[2].slice(1, -1));
      p = XML_ATTRIBUTE.lastIndex;
    }
    while (p < text.length && /\s/.test(text[p])) p++;
    var selfClosing = text[p] === "/";
    if (selfClosing) p++;
    if (p >= text.length) fail("The XML ends inside the tag <" + name[0] + ">.");
    if (text[p] !== ">") fail("The XML has a malformed tag <" + name[0] + "> at character " + lt + ".");
    var element = new XmlElement(name[0], attributes);
    if (stack.length) {
      stack[stack.length - 1].children.push(element);
    } else {
      if (root) fail("The XML has more than one root element.");
      root = element;
    }
    if (!selfClosing) {
      if (stack.length >= EINVOICE_LIMITS.xmlDepth) fail("The XML is nested too deeply.");
      stack.push(element);
    }
    return p + 1;
  }
  function closeElement(lt) {
    var gt = text.indexOf(">", lt);
    if (gt < 0) fail("The XML ends inside a closing tag.");
    var name = text.slice(lt + 2, gt).trim();
    var open = stack.pop();
    if (!open || open.qualifiedName !== name) {
      fail(
          "The XML closes <" + name + "> " +
          (open ? "where <" + open.qualifiedName + "> is open." : "that is not open."));
    }
    return gt + 1;
  }
  function skipTo(terminator, from, what) {
    var end = text.indexOf(terminator, from);
    if (end < 0) fail("The XML ends inside " + what + ".");
    return end;
  }

  while (pos < text.length) {
    var lt = text.indexOf("<", pos);
    var chunk = text.slice(pos, lt < 0 ? text.length : lt);
    if (chunk.length) {
      if (stack.length)
        stack[stack.length - 1].textParts.push(xmlDecodeEntities(chunk));
      else if (/\S/.test(chunk))
        fail("The XML has text outside its root element.");
    }
    if (lt < 0) break;
    var next = text[lt + 1];
    if (next === "/") {
      pos = closeElement(lt);
    } else if (next === "?") {
      pos = skipTo("?>", lt + 2, "a processing instruction") + 2;
    } else if (text.startsWith("<!--", lt)) {
      pos = skipTo("-->", lt + 4, "a comment") + 3;
    } else if (text.startsWith("<![CDATA[", lt)) {
      var end = skipTo("]]>", lt + 9, "a CDATA section");
      if (!stack.length) fail("The XML has text outside its root element.");
      stack[stack.length - 1].textParts.push(text.slice(lt + 9, end));
      pos = end + 3;
    } else if (text.startsWith("<!DOCTYPE", lt) || text.startsWith("<!ENTITY", lt)) {
      fail("The XML has a document type declaration, which is not read (entities are not expanded).");
    } else if (lt + 1 >= text.length) {
      fail("The XML ends inside a tag.");
    } else {
      pos = openElement(lt);
    }
  }
  if (stack.length) fail("The XML ends inside the element <" + stack[stack.length - 1].qualifiedName + ">.");
  if (!root) fail("The text holds no XML element.");
  return root;
}

// Lookups by local name. A path "A/B/C" walks direct children, first match each step.
function xmlChild(element, name) {
  if (!element) return undefined;
  for (var i = 0; i < element.children.length; i++)
    if (element.children[i].name === name) return element.children[i];
  return undefined;
}
function xmlChildren(element, name) {
  return element ? element.children.filter(function(child) {
    return child.name === name;
  }) :
                   [];
}
function xmlPath(element, path) {
  var steps = path.split("/");
  for (var i = 0; element && i < steps.length; i++) element = xmlChild(element, steps[i]);
  return element;
}
// The first of the paths that leads to an element.
function xmlFirst(element, paths) {
  for (var i = 0; i < paths.length; i++) {
    var found = xmlPath(element, paths[i]);
    if (found) return found;
  }
  return undefined;
}
function xmlText(element, path) {
  var found = path ? xmlPath(element, path) : element;
  var text = found ? found.text() : "";
  return text.length ? text : undefined;
}
function xmlTextOf(element, paths) {
  for (var i = 0; i < paths.length; i++) {
    var text = xmlText(element, paths[i]);
    if (text !== undefined) return text;
  }
  return undefined;
}

// An XML decimal ("-225.14", "7", "+0.5") as a number; anything else is no amount.
function amountOf(text) {
  if (text === undefined) return undefined;
  var trimmed = String(text).trim();
  if (!/^[+-]?(\d+(\.\d*)?|\.\d+)$/.test(trimmed)) return undefined;
  return parseFloat(trimmed);
}

// "YYYYMMDD" (CII format 102), "YYYY-MM-DD" (UBL, also with a time) as "YYYY-MM-DD".
function isoDateOf(text) {
  if (!text) return undefined;
  var match = /^(\d{4})-?(\d{2})-?(\d{2})/.exec(text.trim());
  if (!match) return undefined;
  var month = +match[2], day = +match[3];
  if (month < 1 || month > 12 || day < 1 || day > 31) return undefined;
  return match[1] + "-" + match[2] + "-" + match[3];
}

// ---------------------------------------------------------------------------------------
// Reading the syntaxes into the invoice model

function compactParty(party) {
  party.addressLines = party.addressLines.filter(function(line) {
    return line !== undefined && line !== "";
  });
  return party;
}

function ciiParty(element) {
  if (!element) return undefined;
  var address = xmlChild(element, "PostalTradeAddress");
  var vatId, taxNumber;
  xmlChildren(element, "SpecifiedTaxRegistration").forEach(function(registration) {
    var id = xmlChild(registration, "ID");
    if (!id) return;
    if (id.attribute("schemeID") === "FC")
      taxNumber = taxNumber || id.text();
    else
      vatId = vatId || id.text();
  });
  return compactParty({
    name: xmlText(element, "Name") || xmlText(element, "SpecifiedLegalOrganization/TradingBusinessName"),
    tradingName: xmlText(element, "SpecifiedLegalOrganization/TradingBusinessName"),
    addressLines: [xmlText(address, "LineOne"), xmlText(address, "LineTwo"), xmlText(address, "LineThree")],
    postcode: xmlText(address, "PostcodeCode"),
    city: xmlText(address, "CityName"),
    country: xmlText(address, "CountryID"),
    vatId: vatId || taxNumber,
    email: xmlTextOf(
        element,
        ["URIUniversalCommunication/URIID", "DefinedTradeContact/EmailURIUniversalCommunication/URIID"]),
    phone: xmlText(element, "DefinedTradeContact/TelephoneUniversalCommunication/CompleteNumber"),
  });
}

// The amount among same-named elements that is in the invoice currency: several appear
// when a tax currency differs from it.
function amountInCurrency(elements, currency) {
  var chosen = elements.filter(function(element) {
    return element.attribute("currencyID") === currency;
  })[0] ||
      elements.filter(function(element) {
        return element.attribute("currencyID") === undefined;
      })[0] ||
      elements[0];
  return chosen ? amountOf(chosen.text()) : undefined;
}

// CII (CrossIndustryInvoice) and ZUGFeRD 1.0 (CrossIndustryDocument) differ in element names
// only; each lookup names both.
function readCii(root) {
  var header = xmlFirst(root, ["ExchangedDocument", "HeaderExchangedDocument"]);
  var transaction = xmlFirst(root, ["SupplyChainTradeTransaction", "SpecifiedSupplyChainTradeTransaction"]);
  if (!header || !transaction) fail("The CII invoice has no document header or no trade transaction.");
  var agreement =
      xmlFirst(transaction, ["ApplicableHeaderTradeAgreement", "ApplicableSupplyChainTradeAgreement"]);
  var settlement =
      xmlFirst(transaction, ["ApplicableHeaderTradeSettlement", "ApplicableSupplyChainTradeSettlement"]);
  var summation = xmlFirst(
      settlement,
      ["SpecifiedTradeSettlementHeaderMonetarySummation", "SpecifiedTradeSettlementMonetarySummation"]);
  var currency = xmlText(settlement, "InvoiceCurrencyCode");
  var means = xmlChildren(settlement, "SpecifiedTradeSettlementPaymentMeans");
  var account, institution;
  means.forEach(function(entry) {
    account = account || xmlChild(entry, "PayeePartyCreditorFinancialAccount");
    institution = institution || xmlChild(entry, "PayeeSpecifiedCreditorFinancialInstitution");
  });
  var terms = xmlChildren(settlement, "SpecifiedTradePaymentTerms");
  var money = function(name) {
    return amountInCurrency(xmlChildren(summation, name), currency);
  };

  return {
    syntax: root.name === "CrossIndustryDocument" ? "ZUGFeRD 1.0" : "CII",
    number: xmlText(header, "ID"),
    typeCode: xmlText(header, "TypeCode"),
    issueDate: isoDateOf(xmlText(header, "IssueDateTime/DateTimeString")),
    dueDate: isoDateOf(terms
                           .map(function(term) {
                             return xmlText(term, "DueDateDateTime/DateTimeString");
                           })
                           .filter(Boolean)[0]),
    currency: currency,
    buyerReference: xmlText(agreement, "BuyerReference"),
    orderReference: xmlText(agreement, "BuyerOrderReferencedDocument/IssuerAssignedID"),
    seller: ciiParty(xmlChild(agreement, "SellerTradeParty")),
    buyer: ciiParty(xmlChild(agreement, "BuyerTradeParty")),
    iban: xmlTextOf(account, ["IBANID", "ProprietaryID"]),
    bic: xmlText(institution, "BICID"),
    accountName: xmlText(account, "AccountName"),
    paymentTerms: terms
                      .map(function(term) {
                        return xmlText(term, "Description");
                      })
                      .filter(Boolean)
                      .join("\n") ||
        undefined,
    notes: xmlChildren(header, "IncludedNote")
               .map(function(note) {
                 return xmlChildren(note, "Content")
                     .map(function(content) {
                       return content.text();
                     })
                     .join("\n");
               })
               .filter(Boolean),
    lines: xmlChildren(transaction, "IncludedSupplyChainTradeLineItem").map(function(item) {
      var lineAgreement =
          xmlFirst(item, ["SpecifiedLineTradeAgreement", "SpecifiedSupplyChainTradeAgreement"]);
      var lineDelivery = xmlFirst(item, ["SpecifiedLineTradeDelivery", "SpecifiedSupplyChainTradeDelivery"]);
      var lineSettlement =
          xmlFirst(item, ["SpecifiedLineTradeSettlement", "SpecifiedSupplyChainTradeSettlement"]);
      var quantity = xmlChild(lineDelivery, "BilledQuantity");
      return {
        id: xmlText(item, "AssociatedDocumentLineDocument/LineID"),
        name: xmlText(item, "SpecifiedTradeProduct/Name"),
        description: xmlText(item, "SpecifiedTradeProduct/Description"),
        quantity: quantity ? amountOf(quantity.text()) : undefined,
        unit: quantity ? quantity.attribute("unitCode") : undefined,
        price: amountOf(xmlText(lineAgreement, "NetPriceProductTradePrice/ChargeAmount")),
        net: amountOf(xmlTextOf(
            lineSettlement,
            [
              "SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount",
              "SpecifiedTradeSettlementMonetarySummation/LineTotalAmount"
            ])),
        rate: amountOf(xmlTextOf(
            lineSettlement,
            ["ApplicableTradeTax/RateApplicablePercent", "ApplicableTradeTax/ApplicablePercent"])),
      };
    }),
    taxes: xmlChildren(settlement, "ApplicableTradeTax").map(function(tax) {
      return {
        category: xmlText(tax, "CategoryCode"),
        rate: amountOf(xmlTextOf(tax, ["RateApplicablePercent", "ApplicablePercent"])),
        basis: amountOf(xmlText(tax, "BasisAmount")),
        amount: amountOf(xmlText(tax, "CalculatedAmount")),
      };
    }),
    totals: {
      lines: money("LineTotalAmount"),
      allowances: money("AllowanceTotalAmount"),
      charges: money("ChargeTotalAmount"),
      net: money("TaxBasisTotalAmount"),
      tax: money("TaxTotalAmount"),
      gross: money("GrandTotalAmount"),
      prepaid: money("TotalPrepaidAmount"),
      rounding: money("RoundingAmount"),
      due: money("DuePayableAmount"),
    },
  };
}

function ublParty(element) {
  var party = xmlChild(element, "Party");
  if (!party) return undefined;
  var address = xmlChild(party, "PostalAddress");
  var taxSchemes = xmlChildren(party, "PartyTaxScheme");
  var vatScheme = taxSchemes.filter(function(scheme) {
    return xmlText(scheme, "TaxScheme/ID") === "VAT";
  })[0];
  var addressLines = [xmlText(address, "StreetName"), xmlText(address, "AdditionalStreetName")];
  xmlChildren(address, "AddressLine").forEach(function(line) {
    addressLines.push(xmlText(line, "Line"));
  });
  return compactParty({
    name: xmlText(party, "PartyLegalEntity/RegistrationName") || xmlText(party, "PartyName/Name"),
    tradingName: xmlText(party, "PartyName/Name"),
    addressLines: addressLines,
    postcode: xmlText(address, "PostalZone"),
    city: xmlText(address, "CityName"),
    country: xmlText(address, "Country/IdentificationCode"),
    vatId: xmlText(vatScheme || taxSchemes[0], "CompanyID"),
    email: xmlText(party, "Contact/ElectronicMail") || xmlText(party, "EndpointID"),
    phone: xmlText(party, "Contact/Telephone"),
  });
}

function readUbl(root) {
  var creditNote = root.name === "CreditNote";
  var currency = xmlText(root, "DocumentCurrencyCode");
  var taxTotals = xmlChildren(root, "TaxTotal");
  // Of several tax totals (invoice and tax currency), the one in the invoice currency.
  var taxTotal = taxTotals.filter(function(total) {
    var amount = xmlChild(total, "TaxAmount");
    return amount && amount.attribute("currencyID") === currency;
  })[0] ||
      taxTotals.filter(function(total) {
        return xmlChild(total, "TaxSubtotal");
      })[0] ||
      taxTotals[0];
  var monetary = xmlChild(root, "LegalMonetaryTotal");
  var money = function(name) {
    return amountInCurrency(xmlChildren(monetary, name), currency);
  };
  var means = xmlChildren(root, "PaymentMeans");
  var account = means
                    .map(function(entry) {
                      return xmlChild(entry, "PayeeFinancialAccount");
                    })
                    .filter(Boolean)[0];
  var lineName = creditNote ? "CreditNoteLine" : "InvoiceLine";
  var quantityName = creditNote ? "CreditedQuantity" : "InvoicedQuantity";

  return {
    syntax: "UBL",
    number: xmlText(root, "ID"),
    typeCode:
        xmlText(root, creditNote ? "CreditNoteTypeCode" : "InvoiceTypeCode") || (creditNote ? "381" : "380"),
    issueDate: isoDateOf(xmlText(root, "IssueDate")),
    dueDate: isoDateOf(
        xmlText(root, "DueDate") ||
        means
            .map(function(entry) {
              return xmlText(entry, "PaymentDueDate");
            })
            .filter(Boolean)[0]),
    currency: currency,
    buyerReference: xmlText(root, "BuyerReference"),
    orderReference: xmlText(root, "OrderReference/ID"),
    seller: ublParty(xmlChild(root, "AccountingSupplierParty")),
    buyer: ublParty(xmlChild(root, "AccountingCustomerParty")),
    iban: xmlText(account, "ID"),
    bic: xmlText(account, "FinancialInstitutionBranch/ID"),
    accountName: xmlText(account, "Name"),
    paymentTerms: xmlChildren(root, "PaymentTerms")
                      .map(function(terms) {
                        return xmlText(terms, "Note");
                      })
                      .filter(Boolean)
                      .join("\n") ||
        undefined,
    notes: xmlChildren(root, "Note")
               .map(function(note) {
                 return note.text().replace(/^#[A-Z]{3}#/, "");
               })
               .filter(Boolean),
    lines: xmlChildren(root, lineName).map(function(line) {
      var quantity = xmlChild(line, quantityName);
      return {
        id: xmlText(line, "ID"),
        name: xmlText(line, "Item/Name"),
        description: xmlText(line, "Item/Description"),
        quantity: quantity ? amountOf(quantity.text()) : undefined,
        unit: quantity ? quantity.attribute("unitCode") : undefined,
        price: amountOf(xmlText(line, "Price/PriceAmount")),
        net: amountOf(xmlText(line, "LineExtensionAmount")),
        rate: amountOf(xmlText(line, "Item/ClassifiedTaxCategory/Percent")),
      };
    }),
    taxes: xmlChildren(taxTotal, "TaxSubtotal").map(function(subtotal) {
      return {
        category: xmlText(subtotal, "TaxCategory/ID"),
        rate: amountOf(xmlText(subtotal, "TaxCategory/Percent")),
        basis: amountOf(xmlText(subtotal, "TaxableAmount")),
        amount: amountOf(xmlText(subtotal, "TaxAmount")),
      };
    }),
    totals: {
      lines: money("LineExtensionAmount"),
      allowances: money("AllowanceTotalAmount"),
      charges: money("ChargeTotalAmount"),
      net: money("TaxExclusiveAmount"),
      tax: taxTotal ? amountOf(xmlText(taxTotal, "TaxAmount")) : undefined,
      gross: money("TaxInclusiveAmount"),
      prepaid: money("PrepaidAmount"),
      rounding: money("PayableRoundingAmount"),
      due: money("PayableAmount"),
    },
  };
}

// The invoice model of an e-invoice XML text; fails for XML of another kind.
function readInvoiceXml(xmlText) {
  var root = parseXml(xmlText);
  var invoice;
  if (root.name === "CrossIndustryInvoice" || root.name === "CrossIndustryDocument")
    invoice = readCii(root);
  else if (root.name === "Invoice" || root.name === "CreditNote")
    invoice = readUbl(root);
  else
    fail("The XML is no e-invoice: its root element is <" + root.qualifiedName + ">.");
  return normalizedInvoice(invoice);
}

// ---------------------------------------------------------------------------------------
// The model, from the readers or from outside (swiftAsyncPdfFromJson)

function optionalText(value) {
  if (value === undefined || value === null) return undefined;
  var text = String(value).trim();
  return text.length ? text : undefined;
}
function optionalAmount(value) {
  if (typeof value === "number") return isFinite(value) ? value : undefined;
  return typeof value === "string" ? amountOf(value) : undefined;
}

function normalizedParty(party) {
  if (!party || typeof party !== "object") return {addressLines: []};
  var lines = Array.isArray(party.addressLines) ? party.addressLines : [];
  return {
    name: optionalText(party.name),
    tradingName: optionalText(party.tradingName),
    addressLines: lines.map(optionalText).filter(Boolean),
    postcode: optionalText(party.postcode),
    city: optionalText(party.city),
    country: optionalText(party.country),
    vatId: optionalText(party.vatId),
    email: optionalText(party.email),
    phone: optionalText(party.phone),
  };
}

function normalizedInvoice(data) {
  if (!data || typeof data !== "object") fail("The invoice data is no object.");
  var totals = data.totals && typeof data.totals === "object" ? data.totals : {};
  var list = function(value) {
    return Array.isArray(value) ? value : [];
  };
  var invoice = {
    syntax: optionalText(data.syntax),
    number: optionalText(data.number),
    typeCode: optionalText(data.typeCode) || "380",
    issueDate: isoDateOf(optionalText(data.issueDate)),
    dueDate: isoDateOf(optionalText(data.dueDate)),
    currency: optionalText(data.currency),
    buyerReference: optionalText(data.buyerReference),
    orderReference: optionalText(data.orderReference),
    seller: normalizedParty(data.seller),
    buyer: normalizedParty(data.buyer),
    iban: optionalText(data.iban) ? optionalText(data.iban).replace(/\s+/g, "").toUpperCase() : undefined,
    bic: optionalText(data.bic),
    accountName: optionalText(data.accountName),
    paymentTerms: optionalText(data.paymentTerms),
    notes: list(data.notes).map(optionalText).filter(Boolean),
    lines: list(data.lines)
               .filter(function(line) {
                 return line && typeof line === "object";
               })
               .map(function(line) {
                 return {
                   id: optionalText(line.id),
                   name: optionalText(line.name),
                   description: optionalText(line.description),
                   quantity: optionalAmount(line.quantity),
                   unit: optionalText(line.unit),
                   price: optionalAmount(line.price),
                   net: optionalAmount(line.net),
                   rate: optionalAmount(line.rate),
                 };
               }),
    taxes: list(data.taxes)
               .filter(function(tax) {
                 return tax && typeof tax === "object";
               })
               .map(function(tax) {
                 return {
                   category: optionalText(tax.category),
                   rate: optionalAmount(tax.rate),
                   basis: optionalAmount(tax.basis),
                   amount: optionalAmount(tax.amount)
                 };
               }),
    totals: {},
  };
  ["lines", "allowances", "charges", "net", "tax", "gross", "prepaid", "rounding", "due"].forEach(function(
      key) {
    invoice.totals[key] = optionalAmount(totals[key]);
  });
  if (invoice.totals.tax === undefined && invoice.taxes.length) {
    invoice.totals.tax = invoice.taxes.reduce(function(sum, tax) {
      return sum + (tax.amount || 0);
    }, 0);
  }
  return invoice;
}

// ---------------------------------------------------------------------------------------
// Words of the rendered invoice, by language

var EINVOICE_LABELS = {
  en: {
    invoice: "Invoice",
    creditNote: "Credit note",
    correction: "Corrected invoice",
    prepayment: "Prepayment invoice",
    billTo: "Bill to",
    number: "Invoice number",
    date: "Invoice date",
    dueDate: "Due date",
    buyerReference: "Buyer reference",
    orderReference: "Order reference",
    vatId: "VAT ID",
    position: "Pos.",
    description: "Description",
    quantity: "Quantity",
    price: "Unit price",
    vat: "VAT",
    amount: "Amount",
    breakdown: "VAT breakdown",
    category: "Category",
    rate: "Rate",
    basis: "Taxable amount",
    taxAmount: "VAT amount",
    lineTotal: "Sum of lines",
    allowances: "Allowances",
    charges: "Charges",
    net: "Total without VAT",
    taxTotal: "Total VAT",
    gross: "Total with VAT",
    prepaid: "Paid in advance",
    rounding: "Rounding",
    due: "Amount due",
    payment: "Payment",
    iban: "IBAN",
    bic: "BIC",
    accountName: "Account holder",
    terms: "Terms",
    notes: "Notes",
    page: "Page %1 of %2",
  },
  de: {
    invoice: "Rechnung",
    creditNote: "Gutschrift",
    correction: "Rechnungskorrektur",
    prepayment: "Vorauszahlungsrechnung",
    billTo: "Rechnungsempfänger",
    number: "Rechnungsnummer",
    date: "Rechnungsdatum",
    dueDate: "Fällig am",
    buyerReference: "Käuferreferenz",
    orderReference: "Bestellnummer",
    vatId: "USt-IdNr.",
    position: "Pos.",
    description: "Bezeichnung",
    quantity: "Menge",
    price: "Einzelpreis",
    vat: "USt.",
    amount: "Betrag",
    breakdown: "Umsatzsteuer",
    category: "Kategorie",
    rate: "Satz",
    basis: "Nettobetrag",
    taxAmount: "Steuerbetrag",
    lineTotal: "Summe der Positionen",
    allowances: "Abschläge",
    charges: "Zuschläge",
    net: "Gesamt netto",
    taxTotal: "Umsatzsteuer gesamt",
    gross: "Gesamt brutto",
    prepaid: "Bereits gezahlt",
    rounding: "Rundung",
    due: "Zahlbetrag",
    payment: "Zahlung",
    iban: "IBAN",
    bic: "BIC",
    accountName: "Kontoinhaber",
    terms: "Bedingungen",
    notes: "Hinweise",
    page: "Seite %1 von %2",
  },
};

function labelsFor(language) {
  var code = String(language || "en").toLowerCase().slice(0, 2);
  return EINVOICE_LABELS[code] || EINVOICE_LABELS.en;
}

// UNTDID 1001 codes of credit notes.
var CREDIT_NOTE_TYPE_CODES = ["381", "261", "262", "396", "532"];

function isCreditNote(invoice) {
  return CREDIT_NOTE_TYPE_CODES.indexOf(invoice.typeCode) >= 0;
}

function titleOf(invoice, labels) {
  if (isCreditNote(invoice)) return labels.creditNote;
  switch (invoice.typeCode) {
    case "384":
      return labels.correction;
    case "386":
      return labels.prepayment;
    default:
      return labels.invoice;
  }
}

function isGerman(labels) {
  return labels === EINVOICE_LABELS.de;
}

// Grouped thousands and the language's decimal mark; at least two places, more as given.
function formatNumber(value, labels, minPlaces) {
  if (value === undefined) return "";
  var places = minPlaces === undefined ? 2 : minPlaces;
  var text = String(Math.abs(value));
  if (/e/.test(text)) text = Math.abs(value).toFixed(places);
  var parts = text.split(".");
  var fraction = (parts[1] || "");
  while (fraction.length < places) fraction += "0";
  var group = isGerman(labels) ? "." : ",", mark = isGerman(labels) ? "," : ".";
  var whole = parts[0];
  for (var cut = whole.length - 3; cut > 0; cut -= 3) whole = whole.slice(0, cut) + group + whole.slice(cut);
  return (value < 0 ? "-" : "") + whole + (fraction.length ? mark + fraction : "");
}
function formatMoney(value, invoice, labels) {
  return value === undefined ?
      "" :
      formatNumber(value, labels, 2) + (invoice.currency ? " " + invoice.currency : "");
}
function formatRate(value, labels) {
  return value === undefined ? "" : formatNumber(value, labels, 0) + " %";
}
function formatDate(iso, labels) {
  if (!iso) return "";
  var parts = iso.split("-");
  return isGerman(labels) ? parts[2] + "." + parts[1] + "." + parts[0] : iso;
}
function formatIban(iban) {
  return iban ? iban.replace(/(.{4})(?=.)/g, "$1 ") : "";
}

function addressLinesOf(party) {
  var lines = party.addressLines.slice();
  var place = [party.postcode, party.city].filter(Boolean).join(" ");
  if (place) lines.push(place);
  if (party.country) lines.push(party.country);
  return lines;
}

// ---------------------------------------------------------------------------------------
// PDF text: Helvetica in WinAnsiEncoding (Latin-1 and a few more), the rest transliterated

// Widths of WinAnsi codes 32..126 (1/1000 em) of Helvetica and Helvetica-Bold.
var HELVETICA_WIDTHS = [
  278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
  556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
  611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
  667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
  222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584
];
var HELVETICA_BOLD_WIDTHS = [
  278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
  556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
  611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
  667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
  278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584
];
// Codes 128..255 that are no letter with a mark, with the widths of both fonts.
var WINANSI_SPECIAL_WIDTHS = {
  0x80: [556, 556],
  0x84: [333, 500],
  0x85: [1000, 1000],
  0x91: [222, 278],
  0x92: [222, 278],
  0x93: [333, 500],
  0x94: [333, 500],
  0x95: [350, 350],
  0x96: [556, 556],
  0x97: [1000, 1000],
  0xa0: [278, 278],
  0xa1: [333, 333],
  0xa6: [260, 280],
  0xa7: [556, 556],
  0xa8: [333, 333],
  0xa9: [737, 737],
  0xaa: [370, 370],
  0xab: [556, 556],
  0xac: [584, 584],
  0xad: [333, 333],
  0xae: [737, 737],
  0xaf: [333, 333],
  0xb0: [400, 400],
  0xb1: [584, 584],
  0xb2: [333, 333],
  0xb3: [333, 333],
  0xb4: [333, 333],
  0xb5: [556, 611],
  0xb6: [537, 556],
  0xb7: [278, 278],
  0xb8: [333, 333],
  0xb9: [333, 333],
  0xba: [365, 365],
  0xbb: [556, 556],
  0xbc: [834, 834],
  0xbd: [834, 834],
  0xbe: [834, 834],
  0xbf: [611, 611],
  0xc6: [1000, 1000],
  0xd0: [722, 722],
  0xd7: [584, 584],
  0xd8: [778, 778],
  0xde: [667, 667],
  0xdf: [611, 611],
  0xe6: [889, 889],
  0xf0: [556, 611],
  0xf7: [584, 584],
  0xf8: [611, 611],
  0xfe: [556, 611],
};
// Characters outside Latin-1 that WinAnsiEncoding has, by their codes there.
var WINANSI_EXTRA_CODES = {
  0x20ac: 0x80,
  0x201a: 0x82,
  0x201e: 0x84,
  0x2026: 0x85,
  0x2018: 0x91,
  0x2019: 0x92,
  0x201c: 0x93,
  0x201d: 0x94,
  0x2022: 0x95,
  0x2013: 0x96,
  0x2014: 0x97,
  0x2122: 0x99,
  0x0160: 0x8a,
  0x0161: 0x9a,
  0x0152: 0x8c,
  0x0153: 0x9c,
  0x017d: 0x8e,
  0x017e: 0x9e,
  0x0178: 0x9f,
};
// Transliterations of characters that a mark-stripping decomposition does not cover.
var TRANSLITERATIONS = {
  "ł": "l",
  "Ł": "L",
  "đ": "d",
  "Đ": "D",
  "ı": "i",
  "ħ": "h",
  "Ħ": "H",
  "ŀ": "l",
  "Ŀ": "L",
  "ŋ": "ng",
  "Ŋ": "NG",
  "ſ": "s",
  "ß": "ss",
  "ẞ": "SS",
  "\u2212": "-",
  "\u2010": "-",
  "\u2011": "-",
  "\u2032": "'",
  "\u2033": "\"",
  "\u00a0": " ",
  "\u2009": " ",
  "\u202f": " ",
  "\u200b": "",
  "\u2039": "<",
  "\u203a": ">",
  "\u2264": "<=",
  "\u2265": ">=",
  "\u2260": "!=",
  "\u2192": "->",
  "\u2190": "<-",
  "\u2116": "No.",
  "\u2030": " per mille",
  "\u20b9": "INR",
  "\u20bd": "RUB",
  "\u20ba": "TRY",
  "\u20a9": "KRW",
  "\u0192": "f",
};

// The WinAnsi codes of the text: Latin-1 and WinAnsi's own characters as they are, others
// by their transliteration or without their marks, "?" when nothing fits.
function winAnsiCodes(text) {
  var codes = [];
  var characters = Array.from(String(text));
  for (var i = 0; i < characters.length; i++) {
    var character = characters[i], code = character.codePointAt(0);
    if (code === 9 || code === 10 || code === 13) {
      codes.push(32);
      continue;
    }
    if (code < 32 || (code >= 0x7f && code < 0xa0)) continue;
    if (code < 256) {
      codes.push(code);
      continue;
    }
    if (WINANSI_EXTRA_CODES[code] !== undefined) {
      codes.push(WINANSI_EXTRA_CODES[code]);
      continue;
    }
    var replacement = TRANSLITERATIONS[character];
    if (replacement === undefined) {
      var stripped = character.normalize("NFD").replace(/[\u0300-\u036f]/g, "");
      replacement =
          stripped.length && stripped.codePointAt(0) < 256 && stripped !== character ? stripped : "?";
    }
    for (var k = 0; k < replacement.length; k++) codes.push(replacement.charCodeAt(k));
  }
  return codes;
}

function codeWidth(code, bold) {
  if (code >= 32 && code <= 126) return (bold ? HELVETICA_BOLD_WIDTHS : HELVETICA_WIDTHS)[code - 32];
  var special = WINANSI_SPECIAL_WIDTHS[code];
  if (special) return special[bold ? 1 : 0];
  if (code >= 0xc0) {
    // A letter with a mark is as wide as the letter.
    var base = String.fromCharCode(code).normalize("NFD").charCodeAt(0);
    if (base >= 32 && base <= 126) return (bold ? HELVETICA_BOLD_WIDTHS : HELVETICA_WIDTHS)[base - 32];
  }
  return 556;
}

function textWidth(text, size, bold) {
  var codes = winAnsiCodes(text), width = 0;
  for (var i = 0; i < codes.length; i++) width += codeWidth(codes[i], bold);
  return width * size / 1000;
}

// A PDF literal string of WinAnsi codes; bytes above 126 as octal escapes, so that the
// whole file stays ASCII.
function pdfLiteral(text) {
  var codes = winAnsiCodes(text), out = ["("];
  for (var i = 0; i < codes.length; i++) {
    var c = codes[i];
    if (c === 40 || c === 41 || c === 92)
      out.push("\\" + String.fromCharCode(c));
    else if (c < 127)
      out.push(String.fromCharCode(c));
    else
      out.push("\\" + ("00" + c.toString(8)).slice(-3));
  }
  out.push(")");
  return out.join("");
}

// A PDF text string for the document information: UTF-16BE with byte order mark, in hex.
function pdfTextString(text) {
  var hex = ["<FEFF"];
  for (var i = 0; i < text.length; i++)
    hex.push(("000" + text.charCodeAt(i).toString(16).toUpperCase()).slice(-4));
  hex.push(">");
  return hex.join("");
}

// Lines of at most the width; words longer than a line are split.
function wrapText(text, width, size, bold) {
  var lines = [];
  String(text).split(/\r?\n/).forEach(function(paragraph) {
    var line = "";
    paragraph.split(/\s+/).filter(Boolean).forEach(function(word) {
      var candidate = line ? line + " " + word : word;
      if (textWidth(candidate, size, bold) <= width) {
        line = candidate;
        return;
      }
      if (line) lines.push(line);
      line = "";
      while (textWidth(word, size, bold) > width && word.length > 1) {
        var cut = word.length - 1;
        while (cut > 1 && textWidth(word.slice(0, cut), size, bold) > width) cut--;
        lines.push(word.slice(0, cut));
        word = word.slice(cut);
      }
      line = word;
    });
    lines.push(line);
  });
  return lines;
}

// ---------------------------------------------------------------------------------------
// PDF writer: A4 pages of text, rules and shaded bars; coordinates from the top left

var PAGE_WIDTH = 595.28, PAGE_HEIGHT = 841.89, MARGIN_LEFT = 56, MARGIN_RIGHT = PAGE_WIDTH - 56;
var MARGIN_TOP = 56, CONTENT_BOTTOM = PAGE_HEIGHT - 70;

function PdfWriter() {
  this.pages = [];
  this.newPage();
}
PdfWriter.prototype.newPage = function() {
  this.operations = [];
  this.pages.push(this.operations);
  this.y = MARGIN_TOP;
};
PdfWriter.prototype.number = function(value) {
  return (Math.round(value * 100) / 100).toString();
};
// Text at x (left, right or centre aligned) with its baseline at y.
PdfWriter.prototype.text = function(x, y, text, options) {
  options = options || {};
  var size = options.size || 9, bold = !!options.bold;
  if (text === undefined || text === "") return;
  var left = options.align === "right" ? x - textWidth(text, size, bold) : x;
  var grey = options.grey ? "0.35 g " : "0 g ";
  this.operations.push(
      "BT " + grey + (bold ? "/F2 " : "/F1 ") + size + " Tf " + this.number(left) + " " +
      this.number(PAGE_HEIGHT - y) + " Td " + pdfLiteral(text) + " Tj ET");
};
PdfWriter.prototype.rule = function(x1, x2, y, width) {
  this.operations.push(
      "0 G " + (width || 0.5) + " w " + this.number(x1) + " " + this.number(PAGE_HEIGHT - y) + " m " +
      this.number(x2) + " " + this.number(PAGE_HEIGHT - y) + " l S");
};
PdfWriter.prototype.bar = function(x1, x2, top, height) {
  this.operations.push(
      "0.92 g " + this.number(x1) + " " + this.number(PAGE_HEIGHT - top - height) + " " +
      this.number(x2 - x1) + " " + this.number(height) + " re f");
};
// Starts a new page when the height no longer fits on this one; true when it did.
PdfWriter.prototype.ensureSpace = function(height) {
  if (this.y + height <= CONTENT_BOTTOM) return false;
  this.newPage();
  return true;
};
// The file as a text of character codes below 128.
PdfWriter.prototype.file = function(title, footer) {
  var objects = [];
  var pageCount = this.pages.length;
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  objects[4] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>";
  objects[5] = "<< /Title " + pdfTextString(title) + " /Producer (Quilldesk e-invoice renderer) >>";
  var kids = [];
  for (var p = 0; p < pageCount; p++) {
    var pageObject = 6 + 2 * p, contentObject = pageObject + 1;
    kids.push(pageObject + " 0 R");
    var operations = this.pages[p].slice();
    var footerText = footer(p + 1, pageCount);
    operations.push(
        "BT 0.35 g /F1 8 Tf " + this.number(MARGIN_LEFT) + " " + this.number(36) + " Td " +
        pdfLiteral(footerText.left) + " Tj ET");
    operations.push(
        "BT 0.35 g /F1 8 Tf " + this.number(MARGIN_RIGHT - textWidth(footerText.right, 8, false)) + " " +
        this.number(36) + " Td " + pdfLiteral(footerText.right) + " Tj ET");
    var content = operations.join("\n") + "\n";
    objects[pageObject] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + PAGE_WIDTH + " " + PAGE_HEIGHT +
        "] " +
        "/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " + contentObject + " 0 R >>";
    objects[contentObject] = "<< /Length " + content.length + " >>\nstream\n" + content + "endstream";
  }
  objects[2] = "<< /Type /Pages /Kids [" + kids.join(" ") + "] /Count " + pageCount + " >>";

  var parts = ["%PDF-1.4\n%\u00e2\u00e3\u00cf\u00d3\n"];
  var offset = parts[0].length, offsets = [];
  for (var n = 1; n < objects.length; n++) {
    var body = n + " 0 obj\n" + objects[n] + "\nendobj\n";
    offsets[n] = offset;
    parts.push(body);
    offset += body.length;
  }
  var xref = ["xref\n0 " + objects.length + "\n0000000000 65535 f \n"];
  for (n = 1; n < objects.length; n++) xref.push(("000000000" + offsets[n]).slice(-10) + " 00000 n \n");
  parts.push(xref.join(""));
  parts.push(
      "trailer\n<< /Size " + objects.length + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + offset +
      "\n%%EOF\n");
  return parts.join("");
};

// ---------------------------------------------------------------------------------------
// The invoice on paper

var TABLE_COLUMNS = {
  position: MARGIN_LEFT,
  description: MARGIN_LEFT + 34,
  descriptionWidth: 196,
  quantity: 352,
  price: 422,
  vat: 466,
  amount: MARGIN_RIGHT,
};

function drawParty(writer, x, y, party, heading, invoice, labels) {
  if (heading) {
    writer.text(x, y, heading, {size: 8, grey: true});
    y += 13;
  }
  if (party.name) {
    writer.text(x, y, party.name, {size: 10, bold: true});
    y += 13;
  }
  if (party.tradingName && party.tradingName !== party.name) {
    writer.text(x, y, party.tradingName, {size: 9});
    y += 12;
  }
  addressLinesOf(party).forEach(function(line) {
    writer.text(x, y, line, {size: 9});
    y += 12;
  });
  if (party.vatId) {
    writer.text(x, y, labels.vatId + " " + party.vatId, {size: 9});
    y += 12;
  }
  return y;
}

function drawTableHeader(writer, labels) {
  var y = writer.y;
  writer.bar(MARGIN_LEFT - 4, MARGIN_RIGHT + 4, y - 10, 15);
  var bold = {size: 8.5, bold: true};
  writer.text(TABLE_COLUMNS.position, y, labels.position, bold);
  writer.text(TABLE_COLUMNS.description, y, labels.description, bold);
  writer.text(TABLE_COLUMNS.quantity, y, labels.quantity, {size: 8.5, bold: true, align: "right"});
  writer.text(TABLE_COLUMNS.price, y, labels.price, {size: 8.5, bold: true, align: "right"});
  writer.text(TABLE_COLUMNS.vat, y, labels.vat, {size: 8.5, bold: true, align: "right"});
  writer.text(TABLE_COLUMNS.amount, y, labels.amount, {size: 8.5, bold: true, align: "right"});
  writer.y += 18;
}

function drawLines(writer, invoice, labels) {
  if (!invoice.lines.length) return;
  writer.ensureSpace(60);
  drawTableHeader(writer, labels);
  invoice.lines.forEach(function(line, index) {
    var nameLines = wrapText(line.name || line.description || "", TABLE_COLUMNS.descriptionWidth, 9, false);
    // A line identifier too wide for its column is shown under the name instead.
    var idFits = line.id !== undefined &&
        textWidth(line.id, 9, false) <= TABLE_COLUMNS.description - TABLE_COLUMNS.position - 4;
    var details = [];
    if (line.id !== undefined && !idFits && line.id !== line.name) details.push(line.id);
    if (line.description && line.name && line.description !== line.name) details.push(line.description);
    var detailLines =
        details.length ? wrapText(details.join("\n"), TABLE_COLUMNS.descriptionWidth, 8, false) : [];
    var height = nameLines.length * 11 + detailLines.length * 10 + 4;
    if (writer.ensureSpace(height)) drawTableHeader(writer, labels);
    var y = writer.y;
    writer.text(TABLE_COLUMNS.position, y, idFits ? line.id : String(index + 1), {size: 9});
    var quantity = line.quantity === undefined ?
        "" :
        formatNumber(line.quantity, labels, 0) + (line.unit ? " " + line.unit : "");
    writer.text(TABLE_COLUMNS.quantity, y, quantity, {size: 9, align: "right"});
    writer.text(
        TABLE_COLUMNS.price, y, line.price === undefined ? "" : formatNumber(line.price, labels, 2),
        {size: 9, align: "right"});
    writer.text(TABLE_COLUMNS.vat, y, formatRate(line.rate, labels), {size: 9, align: "right"});
    writer.text(
        TABLE_COLUMNS.amount, y, line.net === undefined ? "" : formatNumber(line.net, labels, 2),
        {size: 9, align: "right"});
    nameLines.forEach(function(text) {
      writer.text(TABLE_COLUMNS.description, y, text, {size: 9});
      y += 11;
    });
    detailLines.forEach(function(text) {
      writer.text(TABLE_COLUMNS.description, y, text, {size: 8, grey: true});
      y += 10;
    });
    writer.y = y + 4;
  });
  writer.rule(MARGIN_LEFT - 4, MARGIN_RIGHT + 4, writer.y - 8);
  writer.y += 10;
}

function drawBreakdown(writer, invoice, labels) {
  if (!invoice.taxes.length) return;
  writer.ensureSpace(30 + invoice.taxes.length * 12);
  var x = 250, y = writer.y;
  writer.text(x, y, labels.breakdown, {size: 9, bold: true});
  y += 13;
  writer.text(x, y, labels.category, {size: 8, grey: true});
  writer.text(370, y, labels.rate, {size: 8, grey: true, align: "right"});
  writer.text(460, y, labels.basis, {size: 8, grey: true, align: "right"});
  writer.text(MARGIN_RIGHT, y, labels.taxAmount, {size: 8, grey: true, align: "right"});
  y += 12;
  invoice.taxes.forEach(function(tax) {
    writer.text(x, y, tax.category || "", {size: 9});
    writer.text(370, y, formatRate(tax.rate, labels), {size: 9, align: "right"});
    writer.text(460, y, formatMoney(tax.basis, invoice, labels), {size: 9, align: "right"});
    writer.text(MARGIN_RIGHT, y, formatMoney(tax.amount, invoice, labels), {size: 9, align: "right"});
    y += 12;
  });
  writer.y = y + 12;
}

// The totals that the invoice gives, in the order of the calculation.
function totalRows(invoice, labels) {
  var totals = invoice.totals, rows = [];
  var add = function(label, value, bold) {
    if (value !== undefined) rows.push({label: label, value: value, bold: bold});
  };
  add(labels.lineTotal, totals.lines);
  if (totals.allowances) add(labels.allowances, totals.allowances);
  if (totals.charges) add(labels.charges, totals.charges);
  add(labels.net, totals.net);
  add(labels.taxTotal, totals.tax);
  add(labels.gross, totals.gross, true);
  if (totals.prepaid) add(labels.prepaid, totals.prepaid);
  if (totals.rounding) add(labels.rounding, totals.rounding);
  if (totals.due !== undefined && (totals.due !== totals.gross || totals.prepaid || totals.rounding)) {
    add(labels.due, totals.due, true);
  }
  return rows;
}

function drawTotals(writer, invoice, labels) {
  var rows = totalRows(invoice, labels);
  if (!rows.length) return;
  writer.ensureSpace(rows.length * 14 + 10);
  var y = writer.y;
  rows.forEach(function(row) {
    var options = {size: row.bold ? 10 : 9, bold: row.bold};
    writer.text(330, y, row.label, options);
    writer.text(
        MARGIN_RIGHT, y, formatMoney(row.value, invoice, labels),
        {size: options.size, bold: row.bold, align: "right"});
    y += row.bold ? 15 : 13;
  });
  writer.y = y + 14;
}

function drawParagraph(writer, heading, text) {
  var lines = wrapText(text, MARGIN_RIGHT - MARGIN_LEFT, 9, false);
  writer.ensureSpace(14 + Math.min(lines.length, 4) * 11);
  writer.text(MARGIN_LEFT, writer.y, heading, {size: 9, bold: true});
  writer.y += 13;
  lines.forEach(function(line) {
    writer.ensureSpace(11);
    writer.text(MARGIN_LEFT, writer.y, line, {size: 9});
    writer.y += 11;
  });
  writer.y += 8;
}

function paymentLines(invoice, labels) {
  var lines = [];
  if (invoice.iban) lines.push(labels.iban + ": " + formatIban(invoice.iban));
  if (invoice.bic) lines.push(labels.bic + ": " + invoice.bic);
  if (invoice.accountName) lines.push(labels.accountName + ": " + invoice.accountName);
  if (invoice.dueDate) lines.push(labels.dueDate + ": " + formatDate(invoice.dueDate, labels));
  if (invoice.paymentTerms) lines.push(invoice.paymentTerms);
  return lines;
}

function metaRows(invoice, labels) {
  return [
    [labels.number, invoice.number], [labels.date, formatDate(invoice.issueDate, labels)],
    [labels.dueDate, formatDate(invoice.dueDate, labels)], [labels.buyerReference, invoice.buyerReference],
    [labels.orderReference, invoice.orderReference]
  ].filter(function(row) {
    return row[1];
  });
}

// The PDF of the invoice as a text of character codes below 128.
function renderInvoicePdf(invoice, labels) {
  var writer = new PdfWriter();
  var title = titleOf(invoice, labels);
  var sellerBottom = drawParty(writer, MARGIN_LEFT, writer.y, invoice.seller, null, invoice, labels);
  writer.text(MARGIN_RIGHT, writer.y + 4, title, {size: 20, bold: true, align: "right"});

  var top = Math.max(sellerBottom + 28, 150);
  var buyerBottom = drawParty(writer, MARGIN_LEFT, top, invoice.buyer, labels.billTo, invoice, labels);
  var metaY = top;
  metaRows(invoice, labels).forEach(function(row) {
    writer.text(340, metaY, row[0], {size: 9, grey: true});
    writer.text(MARGIN_RIGHT, metaY, row[1], {size: 9, bold: row[0] === labels.number, align: "right"});
    metaY += 13;
  });
  writer.y = Math.max(buyerBottom, metaY) + 26;

  drawLines(writer, invoice, labels);
  drawTotals(writer, invoice, labels);
  drawBreakdown(writer, invoice, labels);
  var payment = paymentLines(invoice, labels);
  if (payment.length) drawParagraph(writer, labels.payment, payment.join("\n"));
  if (invoice.notes.length) drawParagraph(writer, labels.notes, invoice.notes.join("\n"));

  var documentTitle = title + (invoice.number ? " " + invoice.number : "");
  return writer.file(documentTitle, function(page, count) {
    return {
      left: [invoice.seller.name, documentTitle].filter(Boolean).join(" \u2013 "),
      right: labels.page.replace("%1", page).replace("%2", count)
    };
  });
}

// ---------------------------------------------------------------------------------------
// The values the document record receives

// The invoice as plain text: the seller's name and address first, as a letter begins.
function invoiceText(invoice, labels) {
  var lines = [];
  var seller = invoice.seller, buyer = invoice.buyer;
  if (seller.name) lines.push(seller.name);
  lines = lines.concat(addressLinesOf(seller));
  if (seller.vatId) lines.push(labels.vatId + " " + seller.vatId);
  lines.push(titleOf(invoice, labels));
  metaRows(invoice, labels).forEach(function(row) {
    lines.push(row[0] + ": " + row[1]);
  });
  if (buyer.name || buyer.addressLines.length) {
    lines.push(labels.billTo + ":");
    if (buyer.name) lines.push(buyer.name);
    lines = lines.concat(addressLinesOf(buyer));
  }
  invoice.lines.forEach(function(line, index) {
    lines.push([
      line.id || String(index + 1), line.name || line.description,
      line.net === undefined ? "" : formatMoney(line.net, invoice, labels)
    ].filter(Boolean)
                   .join(" "));
  });
  totalRows(invoice, labels).forEach(function(row) {
    lines.push(row.label + ": " + formatMoney(row.value, invoice, labels));
  });
  invoice.taxes.forEach(function(tax) {
    lines.push(
        labels.vat + " " + formatRate(tax.rate, labels) + ": " + formatMoney(tax.amount, invoice, labels));
  });
  lines = lines.concat(paymentLines(invoice, labels), invoice.notes);
  return lines.join("\n");
}

function dayNumberOf(iso) {
  if (!iso) return undefined;
  var parts = iso.split("-");
  return +parts[0] * 10000 + +parts[1] * 100 + +parts[2];
}

// A credit note, by its type or by a negative total, is marked as credit with positive
// amounts; senders write its amounts positive or negative.
function recognisedValues(invoice, labels) {
  var info = {ocr: false, text: invoiceText(invoice, labels)};
  var date = dayNumberOf(invoice.issueDate);
  if (date !== undefined) info.date = date;
  if (isCreditNote(invoice) || invoice.totals.gross < 0) info.credit = true;
  var amount = function(value) {
    return info.credit ? Math.abs(value) : value;
  };
  if (invoice.totals.gross !== undefined) info.gross = amount(invoice.totals.gross);
  if (invoice.totals.tax !== undefined) info.tax = amount(invoice.totals.tax);
  var rated = invoice.taxes.filter(function(tax) {
    return tax.rate !== undefined && tax.amount !== undefined;
  });
  var rates = rated
                  .map(function(tax) {
                    return tax.rate;
                  })
                  .filter(function(rate, index, all) {
                    return all.indexOf(rate) === index;
                  });
  if (rates.length === 1)
    info.taxRate = rates[0];
  else if (rates.length > 1)
    info.taxes = rated.map(function(tax) {
      return [tax.rate, amount(tax.amount)];
    });
  if (invoice.iban) info.iban = invoice.iban;
  if (invoice.currency) info.currency = invoice.currency;
  return info;
}

// ---------------------------------------------------------------------------------------
// Reading the embedded invoice of a PDF

// A minimal reader of PDF objects: enough to find filespec dictionaries and their streams,
// also inside object streams. Objects of later revisions replace earlier ones.
function PdfObjects(bytes) {
  this.bytes = bytes;
  this.text = latin1Decode(bytes);
  this.objects = {};  // number -> { value, streamStart } or { value } in object streams
  var pattern = /(\d+)\s+(\d+)\s+obj\b/g, match;
  while ((match = pattern.exec(this.text))) {
    var parser = new PdfParser(this.text, pattern.lastIndex);
    var value;
    try {
      value = parser.value();
    } catch (e) {
      continue;
    }
    var entry = {value: value};
    var after = /^\s*stream(\r\n|\n|\r)/.exec(this.text.slice(parser.pos, parser.pos + 20));
    if (after) entry.streamStart = parser.pos + after[0].length;
    this.objects[match[1]] = entry;
    pattern.lastIndex = parser.pos;
  }
  this.readObjectStreams();
}
PdfObjects.prototype.resolve = function(value) {
  for (var hops = 0; value && value.ref !== undefined && hops < 32; hops++) {
    var entry = this.objects[value.ref];
    value = entry ? entry.value : null;
  }
  return value;
};
PdfObjects.prototype.streamData = function(number) {
  var entry = this.objects[number];
  if (!entry || entry.streamStart === undefined) fail("The PDF object " + number + " is no stream.");
  var dictionary = entry.value;
  var length = this.resolve(dictionary.Length);
  var start = entry.streamStart, end;
  if (typeof length === "number" && length >= 0 && start + length <= this.bytes.length &&
      /^\s*endstream/.test(this.text.slice(start + length, start + length + 20))) {
    end = start + length;
  } else {
    end = this.text.indexOf("endstream", start);
    if (end < 0) fail("The PDF stream " + number + " has no end.");
  }
  return this.decoded(this.bytes.subarray(start, end), dictionary);
};
PdfObjects.prototype.decoded = function(data, dictionary) {
  var filters = this.resolve(dictionary.Filter);
  filters = filters === undefined || filters === null ? [] : Array.isArray(filters) ? filters : [filters];
  for (var i = 0; i < filters.length; i++) {
    var filter = this.resolve(filters[i]);
    if (filter && filter.name === "FlateDecode")
      data = inflate(data, EINVOICE_LIMITS.inflatedBytes);
    else
      fail("The PDF stream uses the filter " + (filter && filter.name) + ", which is not read.");
  }
  var parameters = this.resolve(dictionary.DecodeParms);
  if (parameters && !Array.isArray(parameters) && this.resolve(parameters.Predictor) > 1) {
    fail("The PDF stream uses a predictor, which is not read.");
  }
  return data;
};
PdfObjects.prototype.readObjectStreams = function() {
  var self = this;
  Object.keys(this.objects).forEach(function(number) {
    var entry = self.objects[number];
    var type = entry.value && self.resolve(entry.value.Type);
    if (entry.streamStart === undefined || !type || type.name !== "ObjStm") return;
    var text;
    try {
      text = latin1Decode(self.streamData(number));
    } catch (e) {
      return;
    }
    var count = self.resolve(entry.value.N), first = self.resolve(entry.value.First);
    var header = new PdfParser(text, 0), pairs = [];
    for (var i = 0; i < count; i++) pairs.push([header.value(), header.value()]);
    pairs.forEach(function(pair) {
      if (self.objects[pair[0]]) return;  // an object written directly belongs to a later revision
      try {
        self.objects[pair[0]] = {value: new PdfParser(text, first + pair[1]).value()};
      } catch (e) {
      }
    });
  });
};

function PdfParser(text, pos) {
  this.text = text;
  this.pos = pos;
}
PdfParser.prototype.skip = function() {
  var text = this.text;
  for (;;) {
    var c = text.charCodeAt(this.pos);
    if (c === 32 || c === 10 || c === 13 || c === 9 || c === 12 || c === 0)
      this.pos++;
    else if (c === 37) {
      while (this.pos < text.length && text[this.pos] !== "\n" && text[this.pos] !== "\r") this.pos++;
    } else
      return;
  }
};
// One value: dictionaries as objects of their keys (names without "/"), arrays, names as
// { name }, strings as texts of byte codes, numbers, Booleans, null and references { ref }.
PdfParser.prototype.value = function(depth) {
  depth = depth || 0;
  if (depth > 64) fail("The PDF nests its objects too deeply.");
  this.skip();
  var text = this.text, c = text[this.pos];
  if (c === undefined) fail("The PDF ends inside an object.");
  if (text.startsWith("<<", this.pos)) {
    this.pos += 2;
    var dictionary = {};
    for (;;) {
      this.skip();
      if (text.startsWith(">>", this.pos)) {
        this.pos += 2;
        return dictionary;
      }
      var key = this.value(depth + 1);
      if (!key || key.name === undefined) fail("The PDF has a malformed dictionary.");
      dictionary[key.name] = this.value(depth + 1);
    }
  }
  if (c === "[") {
    this.pos++;
    var array = [];
    for (;;) {
      this.skip();
      if (text[this.pos] === "]") {
        this.pos++;
        return array;
      }
      if (this.pos >= text.length) fail("The PDF ends inside an array.");
      array.push(this.value(depth + 1));
    }
  }
  if (c === "/") {
    var name = /^\/[^\s\/\[\]<>(){}%]*/.exec(text.slice(this.pos, this.pos + 128))[0];
    this.pos += name.length;
    return {
      name: name.slice(1).replace(
          /#([0-9A-Fa-f]{2})/g,
          function(all, hex) {
            return String.fromCharCode(parseInt(hex, 16));
          })
    };
  }
  if (c === "(") return this.literalString();
  if (c === "<") {
    var end = text.indexOf(">", this.pos);
    if (end < 0) fail("The PDF ends inside a string.");
    var hex = text.slice(this.pos + 1, end).replace(/\s+/g, "");
    if (hex.length % 2) hex += "0";
    this.pos = end + 1;
    return hex.replace(/../g, function(pair) {
      return String.fromCharCode(parseInt(pair, 16));
    });
  }
  var token = /^[+-]?(\d+\.?\d*|\.\d+)|^true|^false|^null/.exec(text.slice(this.pos, this.pos + 32));
  if (!token) fail("The PDF has an unreadable object.");
  this.pos += token[0].length;
  if (token[0] === "true") return true;
  if (token[0] === "false") return false;
  if (token[0] === "null") return null;
  var reference = /^\s+(\d+)\s+R\b/.exec(text.slice(this.pos, this.pos + 32));
  if (reference && /^\d+$/.test(token[0])) {
    this.pos += reference[0].length;
    return {ref: token[0]};
  }
  return parseFloat(token[0]);
};
PdfParser.prototype.literalString = function() {
  var text = this.text, out = [], depth = 0;
  var escapes = {n: "\n", r: "\r", t: "\t", b: "\b", f: "\f"};
  this.pos++;
  for (;;) {
    if (this.pos >= text.length) fail("The PDF ends inside a string.");
    var c = text[this.pos++];
    if (c === "\\") {
      var next = text[this.pos++];
      if (escapes[next])
        out.push(escapes[next]);
      else if (/[0-7]/.test(next)) {
        var octal = /^[0-7]{1,3}/.exec(text.slice(this.pos - 1, this.pos + 2))[0];
        this.pos += octal.length - 1;
        out.push(String.fromCharCode(parseInt(octal, 8) & 0xff));
      } else if (next === "\r" || next === "\n") {
        if (next === "\r" && text[this.pos] === "\n") this.pos++;
      } else
        out.push(next);
    } else if (c === "(") {
      depth++;
      out.push(c);
    } else if (c === ")") {
      if (depth-- === 0) return out.join("");
      out.push(c);
    } else
      out.push(c);
  }
};

// A PDF text string (UTF-16 with byte order mark, or PDFDocEncoding taken as Latin-1).
function pdfStringText(value) {
  if (typeof value !== "string") return undefined;
  if (value.charCodeAt(0) === 0xfe && value.charCodeAt(1) === 0xff) {
    var units = [];
    for (var i = 2; i + 1 < value.length; i += 2)
      units.push((value.charCodeAt(i) << 8) | value.charCodeAt(i + 1));
    return String.fromCharCode.apply(null, units);
  }
  return value;
}

function isInvoiceFileName(name) {
  return typeof name === "string" && EMBEDDED_INVOICE_NAMES.indexOf(name.toLowerCase()) >= 0;
}

// The embedded invoice XML of the PDF: { fileName, bytes }. Fails when there is none.
function embeddedInvoiceOfPdf(bytes) {
  if (latin1Decode(bytes.subarray(0, Math.min(bytes.length, 1024))).indexOf("%PDF-") < 0)
    fail("The data is no PDF.");
  var pdf = new PdfObjects(bytes);
  // File names of the embedded-files name tree by the object of their filespec dictionary.
  var treeNames = {};
  Object.keys(pdf.objects).forEach(function(number) {
    var names = pdf.objects[number].value && pdf.objects[number].value.Names;
    if (!Array.isArray(names)) return;
    for (var i = 0; i + 1 < names.length; i += 2) {
      if (names[i + 1] && names[i + 1].ref !== undefined)
        treeNames[names[i + 1].ref] = pdfStringText(names[i]);
    }
  });
  var candidates = [];
  var consider = function(fileSpec, objectNumber) {
    if (!fileSpec || typeof fileSpec !== "object" || !fileSpec.EF) return;
    var names = [
      pdfStringText(pdf.resolve(fileSpec.UF)), pdfStringText(pdf.resolve(fileSpec.F)),
      treeNames[objectNumber]
    ];
    var fileName = names.filter(isInvoiceFileName)[0];
    var files = pdf.resolve(fileSpec.EF);
    var stream = files && (files.UF || files.F);
    if (fileName && stream && stream.ref !== undefined)
      candidates.push({fileName: fileName, stream: stream.ref});
  };
  Object.keys(pdf.objects).forEach(function(number) {
    consider(pdf.objects[number].value, number);
  });
  if (!candidates.length) fail("The PDF carries no e-invoice.");
  var chosen = candidates[candidates.length - 1];
  return {fileName: chosen.fileName, bytes: pdf.streamData(chosen.stream)};
}

// ---------------------------------------------------------------------------------------
// Entry points

function answerOrReject(resolve, reject, name, work) {
  try {
    resolve(work());
  } catch (error) {
    var message = error && error.message ? error.message : String(error);
    einvoiceLog(2, name + ": " + message);
    reject(message);
  }
}

function renderedAnswer(invoice, language) {
  var labels = labelsFor(language);
  return {
    success: true,
    pdfData: base64Encode(renderInvoicePdf(invoice, labels)),
    info: recognisedValues(invoice, labels)
  };
}

function swiftAsyncPdfFromXml(resolve, reject, xmlText, language) {
  answerOrReject(resolve, reject, "swiftAsyncPdfFromXml", function() {
    return renderedAnswer(readInvoiceXml(xmlText), language);
  });
}

function swiftAsyncPdfFromJson(resolve, reject, data, language) {
  answerOrReject(resolve, reject, "swiftAsyncPdfFromJson", function() {
    return renderedAnswer(normalizedInvoice(data), language);
  });
}

function swiftAsyncParseZugferdPdf(resolve, reject, pdfBase64) {
  answerOrReject(resolve, reject, "swiftAsyncParseZugferdPdf", function() {
    if (typeof pdfBase64 !== "string" || !pdfBase64.length) fail("No PDF data.");
    if (pdfBase64.length > EINVOICE_LIMITS.pdfBytes / 3 * 4) fail("The PDF is too large.");
    var embedded = embeddedInvoiceOfPdf(base64Decode(pdfBase64));
    var invoice = readInvoiceXml(xmlTextFromBytes(embedded.bytes));
    return {success: true, fileName: embedded.fileName, info: recognisedValues(invoice, labelsFor("en"))};
  });
}
