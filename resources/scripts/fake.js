// The sample-data script: the contents of a sample library, as change records and as
// invoice descriptions that the e-invoice script renders into PDFs.
//
// The engine offers ES2016 and nothing of a browser or of Node.
//
// Entry point (synchronous):
//   swiftSyncCreateFakeContent(count, language, options)
//       -> { items: [change record], pdf: [{ id, ...invoice }], seed, referenceDate }
//   count: documents to make; language: "de" for German texts, anything else English;
//   options (optional): { seed: integer, referenceDate: "YYYY-MM-DD" }. The same count,
//   language, seed and reference date give the same answer. Without a seed one is drawn;
//   without a reference date today counts.
//
// Records: about 20 contacts, some categories and tags, then one document per count over the
// two years before the reference date: receipts, invoices received and credits (invoices
// the library's owner wrote). Every record has a 26-character uid, version 1, the external
// key names of change records, dates as day numbers (yyyymmdd) and "created" in seconds.
// Amounts are whole cents throughout, so net + tax = gross exactly; tax lines use the
// German rates 19 and 7 of the sample's euro library.

"use strict";

var FAKE_RATES = [19, 7];
var UID_ALPHABET = "0123456789abcdefghjkmnpqrtuvwxyz";

function fakeLog(level, message) {
  if (typeof nativeLogInfo === "function") nativeLogInfo(level, "fake.js", message);
}

// mulberry32: small, fast and the same everywhere.
function randomSource(seed) {
  var state = seed >>> 0;
  var next = function() {
    state = (state + 0x6D2B79F5) >>> 0;
    var t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next: next,
    below: function(n) {
      return Math.floor(next() * n);
    },
    pick: function(list) {
      return list[Math.floor(next() * list.length)];
    },
    chance: function(p) {
      return next() < p;
    },
  };
}

// 16 random bytes as a version-4 UUID, in base 32: 26 characters.
function fakeUid(random) {
  var bytes = [];
  for (var i = 0; i < 16; i++) bytes.push(random.below(256));
  bytes[6] = (bytes[6] & 0x0F) | 0x40;
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  var text = "", buffer = 0, bits = 0;
  bytes.forEach(function(byte) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      text += UID_ALPHABET[(buffer >>> (bits - 5)) & 31];
      bits -= 5;
    }
    buffer &= (1 << bits) - 1;
  });
  if (bits > 0) text += UID_ALPHABET[(buffer << (5 - bits)) & 31];
  return text;
}

// Calendar arithmetic on UTC dates only: the answer must not depend on the time zone.
function parseDay(text) {
  var match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text || "");
  if (!match) return null;
  var date = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])));
  return isNaN(date.getTime()) ? null : date;
}
function dayNumber(date) {
  return date.getUTCFullYear() * 10000 + (date.getUTCMonth() + 1) * 100 + date.getUTCDate();
}
function isoDay(date) {
  var two = function(n) {
    return (n < 10 ? "0" : "") + n;
  };
  return date.getUTCFullYear() + "-" + two(date.getUTCMonth() + 1) + "-" + two(date.getUTCDate());
}
function addDays(date, days) {
  return new Date(date.getTime() + days * 86400000);
}

function euros(cents) {
  return cents / 100;
}

// A German IBAN with correct check digits (ISO 7064 mod 97-10).
function fakeIban(random) {
  var digits = "";
  for (var i = 0; i < 18; i++) digits += String(random.below(10));
  var numeric = digits + "131400";  // D=13, E=14, then 00
  var rest = 0;
  for (var j = 0; j < numeric.length; j++) rest = (rest * 10 + Number(numeric[j])) % 97;
  var check = 98 - rest;
  return "DE" + (check < 10 ? "0" : "") + check + digits;
}

var TEXTS = {
  de: {
    categories: ["Büro", "Reisen", "Software", "Telefon", "Miete", "Fahrzeug", "Beratung", "Einnahmen"],
    tags: ["Steuer", "Projekt Nord", "Wiederkehrend", "Privat", "Prüfen"],
    receipt: "Beleg",
    invoice: "Rechnung",
    credit: "Ausgangsrechnung",
    owner: "Muster Studio GmbH",
    ownerStreet: "Hauptstraße 12",
    items: [["Druckerpapier", 7], ["Kaffee", 7], ["Bahnfahrt", 19], ["Hotelübernachtung", 7], ["Softwarelizenz", 19],
            ["Mobilfunk", 19], ["Büromiete", 19], ["Tankfüllung", 19], ["Beratungsstunde", 19], ["Fachbuch", 7],
            ["Webhosting", 19], ["Bewirtung", 19]],
    work: [["Gestaltung", 19], ["Programmierung", 19], ["Workshop", 19], ["Fotografie", 19]],
    cities: [["10115", "Berlin"], ["20095", "Hamburg"], ["80331", "München"], ["50667", "Köln"], ["60311", "Frankfurt"],
             ["70173", "Stuttgart"], ["04109", "Leipzig"], ["28195", "Bremen"]],
    streets: ["Bahnhofstraße", "Gartenweg", "Lindenallee", "Marktplatz", "Schillerstraße", "Ringstraße"],
    companies: ["Papierhaus", "Reisebüro Sonne", "Softwerk", "Netzfunk", "Immobilien Krause", "Autohaus Weber",
                "Kanzlei Berger", "Café Central", "Hotel Am See", "Buchhandlung Lesezeit", "Hosting Nord",
                "Druckerei Schmidt", "Bahnreisen", "Tankstelle Nord", "Agentur Blau", "Verlag Horizont",
                "Elektro Meier", "Werbeagentur Fuchs", "Studio Licht", "Bäckerei Korn"],
    suffixes: ["GmbH", "KG", "AG", "e.K.", "GmbH & Co. KG"],
  },
  en: {
    categories: ["Office", "Travel", "Software", "Telephone", "Rent", "Vehicle", "Consulting", "Income"],
    tags: ["Tax", "Project North", "Recurring", "Private", "Check"],
    receipt: "Receipt",
    invoice: "Invoice",
    credit: "Sales invoice",
    owner: "Sample Studio Ltd",
    ownerStreet: "12 High Street",
    items: [["Printer paper", 7], ["Coffee", 7], ["Train ticket", 19], ["Hotel night", 7], ["Software licence", 19],
            ["Mobile phone", 19], ["Office rent", 19], ["Fuel", 19], ["Consulting hour", 19], ["Reference book", 7],
            ["Web hosting", 19], ["Business lunch", 19]],
    work: [["Design", 19], ["Programming", 19], ["Workshop", 19], ["Photography", 19]],
    cities: [["10115", "Berlin"], ["20095", "Hamburg"], ["80331", "Munich"], ["50667", "Cologne"], ["60311", "Frankfurt"],
             ["70173", "Stuttgart"], ["04109", "Leipzig"], ["28195", "Bremen"]],
    streets: ["Station Road", "Garden Lane", "Linden Avenue", "Market Square", "Park Street", "Ring Road"],
    companies: ["Paper House", "Sunshine Travel", "Softworks", "Netcall", "Krause Properties", "Weber Motors",
                "Berger Law", "Central Cafe", "Lakeside Hotel", "Bookshop Reading", "Hosting North",
                "Schmidt Printers", "Rail Travel", "North Petrol", "Blue Agency", "Horizon Publishing",
                "Meier Electrics", "Fox Advertising", "Light Studio", "Corn Bakery"],
    suffixes: ["Ltd", "GmbH", "AG", "Inc.", "LLP"],
  },
};

function makeContacts(random, texts, created) {
  return texts.companies.map(function(company, index) {
    var place = random.pick(texts.cities);
    return {
      uid: fakeUid(random),
      name: company + " " + random.pick(texts.suffixes),
      street: random.pick(texts.streets) + " " + (1 + random.below(120)),
      postcode: place[0],
      city: place[1],
      iban: random.chance(0.7) ? fakeIban(random) : null,
      customer: index % 4 === 0,  // every fourth contact buys from the owner
      created: created,
    };
  });
}

function simpleRecord(uid, type, title, created) {
  return {_id: uid, _type: type, _v: 1, created: created, title: title};
}

// Whole cents per line; the tax of each rate is taken from the rate's net sum.
function makeLines(random, choices, lineCount) {
  var lines = [];
  for (var i = 0; i < lineCount; i++) {
    var item = random.pick(choices);
    var quantity = 1 + random.below(random.chance(0.7) ? 2 : 5);
    var price = 150 + random.below(random.chance(0.8) ? 15000 : 90000);
    lines.push({name: item[0], rate: FAKE_RATES.indexOf(item[1]) >= 0 ? item[1] : FAKE_RATES[0],
                quantity: quantity, price: price, net: quantity * price});
  }
  return lines;
}

function taxesOf(lines) {
  var byRate = {};
  lines.forEach(function(line) {
    byRate[line.rate] = (byRate[line.rate] || 0) + line.net;
  });
  return Object.keys(byRate).map(Number).sort(function(a, b) {
    return b - a;
  }).map(function(rate) {
    return {rate: rate, basis: byRate[rate], amount: Math.round(byRate[rate] * rate / 100)};
  });
}

function party(name, street, postcode, city) {
  return {name: name, addressLines: [street], postcode: postcode, city: city, country: "DE"};
}

function makeDocument(random, context, index) {
  var texts = context.texts;
  var kindRoll = random.next();
  var kind = kindRoll < 0.45 ? "receipt" : kindRoll < 0.8 ? "invoice" : "credit";
  var customers = context.contacts.filter(function(contact) {
    return contact.customer === (kind === "credit");
  });
  var contact = random.pick(customers);
  var day = addDays(context.reference, -random.below(730));
  var lines = makeLines(random, kind === "credit" ? texts.work : texts.items, kind === "receipt" ? 1 : 1 + random.below(4));
  var taxes = taxesOf(lines);
  var net = 0, tax = 0;
  lines.forEach(function(line) {
    net += line.net;
  });
  taxes.forEach(function(line) {
    tax += line.amount;
  });
  var gross = net + tax;
  var number = (kind === "credit" ? "AR-" : "RE-") + day.getUTCFullYear() + "-" + String(1000 + index);
  var uid = fakeUid(random);
  var taxDetails = {};
  taxes.forEach(function(line) {
    taxDetails[String(line.rate)] = euros(line.amount);
  });
  var record = {
    _id: uid, _type: "doc", _v: 1,
    created: Math.floor(day.getTime() / 1000) + 43200,
    title: texts[kind] + " " + contact.name,
    date: dayNumber(day),
    gross: euros(gross),
    tax: euros(tax),
    currency: "EUR",
    credit: kind === "credit",
    confirmed: random.chance(0.8),
    contact: contact.uid,
    category: kind === "credit" ? context.categories[context.categories.length - 1] :
                                  random.pick(context.categories.slice(0, -1)),
    taxDetails: taxDetails,
    reference: number,
  };
  if (contact.iban && kind !== "credit") record.iban = contact.iban;
  if (random.chance(0.35)) {
    record.tags = {};
    record.tags[random.pick(context.tags)] = true;
  }
  var owner = party(texts.owner, texts.ownerStreet, "10115", "Berlin");
  var other = party(contact.name, contact.street, contact.postcode, contact.city);
  var invoice = {
    id: uid,
    number: number,
    typeCode: "380",
    issueDate: isoDay(day),
    dueDate: isoDay(addDays(day, 14)),
    currency: "EUR",
    seller: kind === "credit" ? owner : other,
    buyer: kind === "credit" ? other : owner,
    lines: lines.map(function(line, position) {
      return {id: String(position + 1), name: line.name, quantity: line.quantity, unit: "C62",
              price: euros(line.price), net: euros(line.net), rate: line.rate};
    }),
    taxes: taxes.map(function(line) {
      return {category: "S", rate: line.rate, basis: euros(line.basis), amount: euros(line.amount)};
    }),
    totals: {lines: euros(net), net: euros(net), tax: euros(tax), gross: euros(gross), due: euros(gross)},
  };
  var payee = kind === "credit" ? null : contact.iban;
  if (payee) invoice.iban = payee;
  return {record: record, invoice: invoice};
}

function swiftSyncCreateFakeContent(count, language, options) {
  options = options && typeof options === "object" ? options : {};
  var seed = Number.isInteger(options.seed) ? options.seed : Math.floor(Math.random() * 4294967296);
  var reference = parseDay(options.referenceDate) || parseDay(isoDay(new Date()));
  var total = Number.isInteger(count) && count > 0 ? Math.min(count, 100000) : 0;
  var texts = language === "de" ? TEXTS.de : TEXTS.en;
  var random = randomSource(seed);
  var created = Math.floor(addDays(reference, -731).getTime() / 1000);

  var items = [];
  var contacts = makeContacts(random, texts, created);
  contacts.forEach(function(contact) {
    var record = simpleRecord(contact.uid, "contact", contact.name, created);
    if (contact.iban) record.iban = contact.iban;
    items.push(record);
  });
  var categories = texts.categories.map(function(title) {
    var uid = fakeUid(random);
    items.push(simpleRecord(uid, "category", title, created));
    return uid;
  });
  var tags = texts.tags.map(function(title) {
    var uid = fakeUid(random);
    items.push(simpleRecord(uid, "tag", title, created));
    return uid;
  });

  var context = {texts: texts, contacts: contacts, categories: categories, tags: tags, reference: reference};
  var pdf = [];
  for (var index = 0; index < total; index++) {
    var made = makeDocument(random, context, index);
    items.push(made.record);
    pdf.push(made.invoice);
  }
  fakeLog(16, "made " + total + " documents with seed " + seed);
  return {items: items, pdf: pdf, seed: seed, referenceDate: isoDay(reference)};
}
