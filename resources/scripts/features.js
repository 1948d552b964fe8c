// Feature recognition: the date, gross amount, taxes, IBAN and currency of a business
// document, read from the words of its first pages and the boxes of those words.
//
// Runs in the application's JavaScript engine (about ES2016): no async functions, no object
// spread, no named groups or look-behind in expressions, no Intl.
//
// Entry points (called synchronously, answers returned directly):
//   swiftParseFeatures(foundDocumentJSON, {taxRates, currency, preferMDY, maxPages, debug})
//   swiftParseFound(foundDocumentJSON, {preferMDY, debug})
// The found document is {pages: [{size: {w, h}, items: [{text, box: {x, y, w, h}}]}]}, boxes
// from the page's top-left corner, y downward. Amounts are handled in whole cents so that
// sums and tax checks are exact; days are numbered year * 10000 + month * 100 + day.
// Amounts are answered positive; a credit note has "credit": true.

var FeatureRecognition = (function () {
  'use strict';

  // ---------------------------------------------------------------------------------------
  // Text normalisation

  // Label matching view: lower case, umlauts folded, common OCR confusions of letters undone.
  // Keeps, for every character, the offset of the original character it came from.
  function labelView(text) {
    var lower = text.toLowerCase();
    var out = '';
    var map = [];
    function push(s, at) {
      for (var k = 0; k < s.length; ++k) { out += s[k]; map.push(at); }
    }
    for (var i = 0; i < lower.length; ++i) {
      var c = lower[i];
      var prev = i > 0 ? lower[i - 1] : ' ';
      var next = i + 1 < lower.length ? lower[i + 1] : ' ';
      if (c === 'r' && next === 'n' && isLetter(prev)) { push('m', i); ++i; continue; }
      if (c === 'v' && next === 'v') { push('w', i); ++i; continue; }
      // q is nearly always a misread g outside qu (Rechnunqsdatum, Gesamtbetraq).
      if (c === 'q' && next !== 'u' && isLetter(prev)) { push('g', i); continue; }
      if (c === 'ä' || c === 'à' || c === 'á' || c === 'â') { push('a', i); continue; }
      if (c === 'ö' || c === 'ó' || c === 'ô') { push('o', i); continue; }
      if (c === 'ü' || c === 'ù' || c === 'ú' || c === 'û') { push('u', i); continue; }
      if (c === 'é' || c === 'è' || c === 'ê') { push('e', i); continue; }
      if (c === 'í' || c === 'ì') { push('i', i); continue; }
      if (c === 'ß') { push('ss', i); continue; }
      // Digits and bars read for letters inside words.
      if (c === '0' && isLetter(prev) && isLetter(next)) { push('o', i); continue; }
      if ((c === '1' || c === '|' || c === '!') && isLetter(prev)) { push('l', i); continue; }
      // A capital I inside a lower-case word is an l (TotaI, GesamtbetraI is rare, Tota1 above).
      if (text[i] === 'I' && i > 0 && /[a-z]/.test(text[i - 1])) { push('l', i); continue; }
      push(c, i);
    }
    map.push(lower.length);
    return { text: out, map: map };
  }

  function isLetter(c) {
    return /[a-zäöüßàáâéèêíìóôùúû]/i.test(c);
  }
  function isDigit(c) {
    return c >= '0' && c <= '9';
  }

  // Number view: the same length as the text, with the letters that OCR gives for digits
  // (O, l, I, |) turned into digits inside runs of digits and separators: 1O,5O  l9 %  2O24.
  // A run glued to a word of letters (Oktober, Total) stays as it is; a currency code may
  // follow (1O,OOEUR).
  var DIGIT_RUN = /[0-9OoQIl|.,]+/g;
  var CONFUSED = { O: '0', o: '0', Q: '0', I: '1', l: '1', '|': '1' };

  function numberView(text) {
    return text.replace(DIGIT_RUN, function (run, offset) {
      if (!/[OoQIl|]/.test(run)) return run;
      // A group of thousands read as letters after a space: "1 OOO,OO".
      var groupAfterDigit = /^[Oo0]{3}(?:[.,][Oo0-9]{2})?$/.test(run) && /\d $/.test(text.substring(0, offset));
      if (!/[0-9]/.test(run) && !groupAfterDigit) return run;
      var before = text[offset - 1] || ' ';
      var after = text.substr(offset + run.length, 4);
      if (isLetter(before) && !/^(?:EUR|CHF|USD|GBP)$/.test(text.substring(offset - 3, offset))) return run;
      if (/^[A-Za-zäöüß]/.test(after) && !/^(?:EUR|CHF|USD|GBP|Euro|EURO)(?![a-z])/.test(after) &&
          !/^[Ce](?![A-Za-z])/.test(after)) return run;
      return run.replace(/[OoQIl|]/g, function (c) { return CONFUSED[c]; });
    });
  }

  // ---------------------------------------------------------------------------------------
  // Lines: words grouped by their vertical overlap, ordered by x

  function readPages(json) {
    var doc = typeof json === 'string' ? JSON.parse(json) : json;
    if (!doc || typeof doc !== 'object') throw new Error('found document is no object');
    var pages = Array.isArray(doc.pages) ? doc.pages : [];
    return pages.map(function (page, index) {
      var size = page && page.size ? page.size : {};
      var items = page && Array.isArray(page.items) ? page.items : [];
      var words = [];
      items.forEach(function (item) {
        if (!item || typeof item.text !== 'string' || !item.box) return;
        var b = item.box;
        if (!isFinite(b.x) || !isFinite(b.y) || !isFinite(b.w) || !isFinite(b.h)) return;
        var text = item.text.replace(/\s+/g, ' ').trim();
        if (!text) return;
        words.push({ text: text, x: b.x, y: b.y, w: b.w, h: b.h });
      });
      var width = isFinite(size.w) && size.w > 0 ? size.w : extent(words, 'x', 'w');
      var height = isFinite(size.h) && size.h > 0 ? size.h : extent(words, 'y', 'h');
      return { index: index, width: width, height: height, lines: buildLines(levelled(words), index) };
    });
  }

  // Words of a photographed or skewed scan, moved up or down so that every printed line is
  // level again: a few degrees of turn put a receipt's amounts a line above or below their
  // labels. Each keeps its true top (oy) for the boxes it reports.
  function levelled(words) {
    var slope = skewOf(words);
    return words.map(function (w) {
      return { text: w.text, x: w.x, y: w.y - slope * (w.x + w.w / 2), w: w.w, h: w.h, oy: w.y };
    });
  }

  // The slope (within ±4°) at which the most words find a partner to their left or right on
  // the same level; level unless a slope pairs clearly more.
  function skewOf(words) {
    if (words.length < 4 || words.length > 1500) return 0;
    function paired(slope) {
      var rows = words.map(function (w) {
        return { c: w.y + w.h / 2 - slope * (w.x + w.w / 2), w: w };
      }).sort(function (a, b) { return a.c - b.c; });
      var count = 0;
      for (var i = 0; i < rows.length; ++i) {
        var a = rows[i];
        var found = false;
        for (var dir = -1; dir <= 1 && !found; dir += 2) {
          for (var j = i + dir; j >= 0 && j < rows.length; j += dir) {
            var b = rows[j];
            var tolerance = 0.25 * Math.min(a.w.h, b.w.h);
            if (Math.abs(b.c - a.c) > tolerance) break;
            if (b.w.x >= a.w.x + a.w.w || a.w.x >= b.w.x + b.w.w) { found = true; break; }
          }
        }
        if (found) ++count;
      }
      return count;
    }
    var best = 0, bestCount = paired(0);
    var level = bestCount;
    for (var step = 1; step <= 16; ++step) {
      [step, -step].forEach(function (k) {
        var slope = Math.tan(k * 0.25 * Math.PI / 180);
        var count = paired(slope);
        if (count > bestCount) { best = slope; bestCount = count; }
      });
    }
    return bestCount >= level + 2 ? best : 0;
  }

  function extent(words, origin, length) {
    var max = 1;
    words.forEach(function (w) { max = Math.max(max, w[origin] + w[length]); });
    return max;
  }

  function buildLines(words, pageIndex) {
    var sorted = words.slice().sort(function (a, b) { return (a.y + a.h / 2) - (b.y + b.h / 2); });
    var rows = [];
    sorted.forEach(function (word) {
      var centre = word.y + word.h / 2;
      var row = null;
      for (var i = rows.length - 1; i >= 0 && i >= rows.length - 4; --i) {
        var r = rows[i];
        var overlap = Math.min(r.bottom, word.y + word.h) - Math.max(r.top, word.y);
        if (overlap >= 0.5 * Math.min(r.bottom - r.top, word.h) && Math.abs(centre - r.centre) < 0.6 * word.h + 1) {
          row = r;
          break;
        }
      }
      if (!row) {
        row = { words: [], top: word.y, bottom: word.y + word.h, centre: centre };
        rows.push(row);
      }
      row.words.push(word);
      row.top = Math.min(row.top, word.y);
      row.bottom = Math.max(row.bottom, word.y + word.h);
      row.centre = (row.top + row.bottom) / 2;
    });
    var lines = rows.map(function (row) { return makeLine(row.words, pageIndex); });
    lines.sort(function (a, b) { return a.y - b.y || a.x0 - b.x0; });
    lines.forEach(function (line, i) { line.index = i; });
    return lines;
  }

  // The line's text joins words with one space, or with four where a wide gap separates
  // columns, so that nothing read across the gap counts as one value.
  function makeLine(words, pageIndex) {
    words.sort(function (a, b) { return a.x - b.x; });
    var heights = words.map(function (w) { return w.h; }).sort(function (a, b) { return a - b; });
    var height = heights[Math.floor(heights.length / 2)];
    var text = '';
    var placed = [];
    words.forEach(function (word, i) {
      if (i > 0) {
        var gap = word.x - (words[i - 1].x + words[i - 1].w);
        text += gap > 1.6 * height ? '    ' : ' ';
      }
      placed.push({ text: word.text, x: word.x, y: word.oy !== undefined ? word.oy : word.y, w: word.w, h: word.h,
                    start: text.length, end: text.length + word.text.length });
      text += word.text;
    });
    var x0 = words[0].x, x1 = 0, y0 = Infinity, y1 = 0;
    words.forEach(function (w) {
      x1 = Math.max(x1, w.x + w.w);
      y0 = Math.min(y0, w.y);
      y1 = Math.max(y1, w.y + w.h);
    });
    var labels = labelView(text);
    return { page: pageIndex, text: text, words: placed, x0: x0, x1: x1, y: y0, bottom: y1, height: height,
             label: labels.text, labelMap: labels.map, numbers: numberView(text), lower: text.toLowerCase() };
  }

  // The box covering characters [start, end) of a line; within a word, a share of its width.
  function boxOf(line, start, end) {
    var x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
    line.words.forEach(function (w) {
      if (w.end <= start || w.start >= end) return;
      var len = Math.max(1, w.end - w.start);
      var from = Math.max(start, w.start) - w.start;
      var to = Math.min(end, w.end) - w.start;
      x0 = Math.min(x0, w.x + w.w * from / len);
      x1 = Math.max(x1, w.x + w.w * to / len);
      y0 = Math.min(y0, w.y);
      y1 = Math.max(y1, w.y + w.h);
    });
    if (x0 === Infinity) return { x: line.x0, y: line.y, w: line.x1 - line.x0, h: line.bottom - line.y };
    return { x: round2(x0), y: round2(y0), w: round2(x1 - x0), h: round2(y1 - y0) };
  }

  function round2(v) {
    return Math.round(v * 100) / 100;
  }

  // ---------------------------------------------------------------------------------------
  // Labels

  // Each label: kind, weight and expressions in the label view (ASCII, lower case). "part"
  // labels may end a German compound word (Rechnungs|endbetrag); others stand as words.
  var LABELS = [
    // Document date.
    ['date', 3, 'word', ['rechnungsdatum', 'rechnungs-datum', 'belegdatum', 'beleg-datum', 'invoice date',
      'date of invoice', 'invoice dated', 'date of issue', 'issue date', 'issued on', 'ausstellungsdatum',
      'gutschriftsdatum', 'credit note date', 'receipt date', 'bill date', 'date de facture', 'date facture',
      'fecha de factura', 'fecha factura', 'data fattura', 'data della fattura', 'quittungsdatum',
      'kaufdatum', 'verkaufsdatum', 'datum der rechnung', 'tax point', 'document date', 'datum/zeit',
      'datum / zeit', 'transaction date']],
    ['date', 2, 'part', ['datum']],
    ['date', 2, 'word', ['date', 'dated', 'fecha', 'data', 'vom', 'den', 'le']],
    // Dates that are not the document's.
    ['dateOther', 0, 'part', ['falligkeitsdatum', 'lieferdatum', 'leistungsdatum', 'geburtsdatum', 'bestelldatum',
      'auftragsdatum', 'versanddatum', 'ablaufdatum', 'zahlungsdatum', 'abbuchungsdatum', 'buchungsdatum',
      'eingangsdatum', 'druckdatum', 'vertragsbeginn', 'liefertermin', 'leistungszeitraum', 'abrechnungszeitraum',
      'zeitraum', 'lieferzeitraum', 'einzugsdatum', 'valutadatum', 'behandlungszeitraum', 'behandlungsdatum',
      'anreise', 'abreise']],
    ['dateOther', 0, 'word', ['due date', 'due on', 'due by', 'due', 'payable by', 'payable until', 'pay by',
      'falllig', 'fallig', 'fallig am', 'zahlbar bis', 'zahlbar am', 'zahlungsziel', 'zahlen bis', 'bis zum', 'bis',
      'delivery date', 'date of delivery', 'delivered on', 'ship date', 'shipping date', 'shipped on',
      'dispatch date', 'service date', 'service period', 'period', 'performance date', 'date of supply',
      'date of birth', 'birth date', 'geb', 'geboren', 'order date', 'ordered on', 'date ordered', 'bestellt am',
      'bestellung vom', 'auftrag vom', 'angebot vom', 'lieferung vom', 'lieferschein vom', 'lieferung am',
      'geliefert am', 'valid until', 'valid through', 'expiry', 'expires', 'gultig bis', 'gultig ab', 'ab dem',
      'mandatsreferenz', 'mandat vom', 'mandatsdatum', 'abbuchung am', 'eingezogen am', 'from', 'to', 'until',
      'date d\'echeance', 'echeance', 'fecha de vencimiento', 'vencimiento', 'scadenza', 'data scadenza',
      'date de livraison', 'fecha de entrega', 'data di consegna', 'kundennummer seit', 'kunde seit',
      'customer since', 'stand', 'as of', 'leistung', 'arrival', 'departure', 'check-in', 'check-out',
      'check in', 'check out']],
    // Totals.
    ['gross', 3, 'part', ['gesamtbetrag', 'rechnungsbetrag', 'endbetrag', 'gesamtsumme', 'bruttobetrag',
      'bruttosumme', 'gutschriftsbetrag', 'erstattungsbetrag', 'endsumme', 'rechnungssumme', 'gesamtpreis']],
    ['gross', 3, 'word', ['grand total', 'total amount', 'invoice total', 'total incl', 'total including',
      'total with vat', 'total with tax', 'total incl vat', 'total including vat', 'total incl tax',
      'total including tax', 'amount incl vat', 'amount including vat', 'gesamtbetrag inkl mwst',
      'gesamt inkl mwst', 'summe inkl mwst', 'betrag inkl mwst', 'montant total', 'total ttc',
      'importe total', 'totale', 'totale fattura', 'importo totale', 'credit total', 'total credit',
      'refund total', 'total refund', 'gutschrift gesamt', 'summe brutto', 'brutto summe', 'total brutto',
      'gesamt brutto', 'brutto gesamt', 'total gross', 'gross total', 'gross amount']],
    // What is left to pay: the total less prepayments, so beside a grand total not the gross.
    ['gross', 3, 'part', ['zahlbetrag', 'zahlungsbetrag'], 'due'],
    ['gross', 3, 'word', ['zu zahlen', 'zu zahlender betrag', 'zu zahlende summe', 'bitte zahlen',
      'amount due', 'total due', 'balance due', 'amount payable', 'total payable', 'total to pay', 'to pay',
      'amount to pay', 'net a payer', 'total a pagar', 'net payable'], 'due'],
    ['gross', 1, 'word', ['summe', 'gesamt', 'total', 'brutto', 'gross', 'endpreis', 'importe', 'totaal']],
    ['gross', 0, 'word', ['betrag', 'amount', 'eur', 'euro']],
    ['net', 0, 'part', ['zwischensumme', 'nettobetrag', 'nettosumme', 'warenwert', 'nettopreis', 'teilsumme',
      'nettowert']],
    ['net', 0, 'word', ['netto', 'net', 'subtotal', 'sub-total', 'sub total', 'excl', 'exkl', 'excluding',
      'exklusive', 'ohne mwst', 'ohne ust', 'before tax', 'before vat', 'pre-tax', 'total ht', 'montant ht',
      'ht', 'base imponible', 'imponibile', 'netto gesamt', 'summe netto', 'total net', 'net total',
      'net amount', 'bemessungsgrundlage', 'steuerpflichtig', 'without vat', 'without tax', 'total excl vat',
      'total excluding vat']],
    ['tax', 0, 'part', ['mehrwertsteuer', 'umsatzsteuer', 'vorsteuer', 'versicherungsteuer', 'mwst', 'ust']],
    ['tax', 0, 'word', ['mw st', 'mw.st', 'mw.-st', 'u.st', 'vat', 'tva', 'iva', 'tax', 'sales tax', 'gst', 'hst',
      'steuer', 'steuern', 'taxes', 'btw', 'moms', 'sst', 'cgst', 'sgst', 'igst']],
    // Sums of the taxes, though they name a total.
    ['tax', 0, 'word', ['total vat', 'vat total', 'total tax', 'tax total', 'total taxes', 'total sales tax',
      'summe mwst', 'mwst summe', 'summe ust', 'ust summe', 'gesamt mwst', 'mwst gesamt', 'gesamt ust',
      'ust gesamt', 'summe umsatzsteuer', 'umsatzsteuer gesamt', 'summe steuer', 'steuer gesamt', 'total tva',
      'total iva']],
    ['incl', 0, 'word', ['inkl', 'incl', 'including', 'inklusive', 'enthalten', 'enthaltene', 'darin',
      'davon', 'contained', 'includes', 'included', 'inc', 'dont']],
    ['other', 0, 'part', ['rabatt', 'nachlass', 'skonto', 'versandkosten', 'anzahlung', 'ruckgeld', 'trinkgeld',
      'pfand', 'gutschein', 'teilzahlung', 'abschlag', 'restbetrag', 'zahlungseingang']],
    ['other', 0, 'word', ['discount', 'shipping', 'postage', 'porto', 'versand', 'deposit', 'tip', 'gegeben',
      'bar', 'cash', 'change', 'tendered', 'especes', 'rendu', 'monnaie', 'rounding', 'rounding adj', 'rundung',
      'total items', 'items', 'no of items', 'total qty', 'anzahl artikel', 'artikelanzahl',
      'nombre d\'articles', 'bereits bezahlt', 'bereits gezahlt', 'already paid', 'paid',
      'bezahlt', 'gezahlt', 'erhalten', 'received', 'payment', 'voucher', 'coupon', 'einzelpreis', 'unit price',
      'preis', 'price', 'e-preis', 'ep', 'stuckpreis', 'menge', 'qty', 'quantity', 'saldo', 'kontostand',
      'balance', 'credit limit', 'kreditlimit', 'offen', 'open', 'mahngebuhr', 'zinsen', 'interest']],
    // Bank account context.
    ['iban', 0, 'word', ['iban']],
    ['customerAccount', 0, 'word', ['ihre iban', 'ihr konto', 'ihrem konto', 'ihre bankverbindung', 'ihre kontoverbindung',
      'your iban', 'your account', 'your bank account', 'your bank', 'lastschrift', 'sepa-lastschrift',
      'lastschriftverfahren', 'lastschriftmandat', 'direct debit', 'debited', 'abgebucht', 'eingezogen',
      'einziehen', 'einzug', 'abbuchen', 'buchen den betrag', 'kunden-iban', 'kundeniban', 'zahlungspflichtiger',
      'debtor', 'payer', 'mandatsreferenz', 'mandate', 'mandat', 'prelevement', 'domiciliacion', 'addebito']],
    ['payeeAccount', 0, 'word', ['bankverbindung', 'bankverbindungen', 'kontoverbindung', 'empfanger',
      'zahlungsempfanger', 'uberweisen', 'uberweisung', 'auf unser konto', 'unser konto', 'unsere bankverbindung',
      'bank details', 'bank account', 'our account', 'payable to', 'please transfer', 'please pay', 'pay to',
      'beneficiary', 'remit to', 'kontoinhaber', 'account holder', 'bank', 'sparkasse', 'volksbank', 'bic',
      'swift']],
    // Document identifiers.
    ['identifier', 0, 'word', ['rechnungsnummer', 'rechnungs-nr', 'rechnungsnr', 'rechnung nr', 'rechnung-nr',
      'rechnung no', 'rechnung #', 'invoice no', 'invoice number', 'invoice nr', 'invoice #', 'invoice id',
      'inv no', 'belegnummer', 'beleg-nr', 'belegnr', 'beleg nr', 'bon-nr', 'bonnr', 'bon nr', 'bon', 'receipt no',
      'receipt number', 'receipt #', 'gutschriftsnummer', 'gutschrift nr', 'gutschrift-nr', 'gutschriftsnr',
      'credit note no', 'credit note number', 'credit memo no', 'facture n', 'facture no', 'numero de facture',
      'factura n', 'factura no', 'numero de factura', 'fattura n', 'numero fattura', 'document no', 'beleg',
      'quittung nr', 'quittungsnummer', 'rechnungs-nummer', 'invoice', 'rechnung']],
    ['creditNote', 0, 'word', ['gutschrift', 'credit note', 'credit memo', 'stornorechnung', 'rechnungskorrektur',
      'storno', 'refund', 'erstattung', 'ruckerstattung', 'avoir', 'nota de credito', 'nota di credito',
      'gutschriftsanzeige']]
  ];

  var LABEL_TABLE = (function () {
    var table = [];
    LABELS.forEach(function (entry) {
      entry[3].forEach(function (phrase) {
        var view = labelView(phrase).text;
        var source = escapeRegExp(view).replace(/ /g, '[\\s.:-]{0,3}').replace(/\\\./g, '\\.?');
        table.push({ kind: entry[0], weight: entry[1], part: entry[2] === 'part', due: entry[4] === 'due',
                     phrase: phrase, regex: new RegExp(source, 'g') });
      });
    });
    return table;
  })();

  function escapeRegExp(s) {
    return s.replace(/[.*+?^${}()|[\]\\\/#-]/g, '\\$&');
  }

  // The labels of a line, longest first where they overlap, with offsets into the line's text.
  function findLabels(line) {
    if (line.labels) return line.labels;
    var view = line.label;
    var hits = [];
    LABEL_TABLE.forEach(function (label) {
      label.regex.lastIndex = 0;
      var m;
      while ((m = label.regex.exec(view)) !== null) {
        var s = m.index, e = s + m[0].length;
        if (m[0].length === 0) { label.regex.lastIndex++; continue; }
        var before = s > 0 ? view[s - 1] : ' ';
        var after = e < view.length ? view[e] : ' ';
        // A label ending in a letter must end its word ("net" is not in "network").
        if (/[a-z]/.test(after) && /[a-z]/.test(view[e - 1])) continue;
        if (!label.part && /[a-z0-9]/.test(before)) continue;
        hits.push({ kind: label.kind, weight: label.weight, due: label.due, phrase: label.phrase, vs: s,
                    ve: e, start: line.labelMap[s], end: line.labelMap[e] });
      }
    });
    hits.sort(function (a, b) { return (b.ve - b.vs) - (a.ve - a.vs) || a.vs - b.vs; });
    var kept = [];
    hits.forEach(function (hit) {
      var overlaps = kept.some(function (k) { return hit.vs < k.ve && k.vs < hit.ve; });
      if (!overlaps) kept.push(hit);
    });
    kept.sort(function (a, b) { return a.start - b.start; });
    line.labels = kept;
    return kept;
  }

  // ---------------------------------------------------------------------------------------
  // Amounts and rates

  var AMOUNT_REGEX = new RegExp([
    '\\d{1,3}(?:[.\'’ ]\\d{3})+,\\d{2}(?!\\d)',  // 1.234,56  1 234,56  1'234,56
    '\\d{1,3}(?:[,\'’ ]\\d{3})+\\.\\d{2}(?!\\d)',  // 1,234.56
    '\\d+ ?[.,] ?\\d{2}(?!\\d)',                   // 12,50  12.50  12, 50
    '\\d+[.,](?:--?|–)',                           // 120,-
    '\\d{1,3}(?:[.,\'’]\\d{3})+(?![\\d.,])',       // 1.200 (only beside a currency)
    '\\d+(?![\\d.,])'                              // 120 (only beside a currency)
  ].join('|'), 'g');

  var CURRENCY_MARKS = [
    ['€', 'EUR'], ['EUR', 'EUR'], ['Euro', 'EUR'], ['EURO', 'EUR'], ['US$', 'USD'], ['USD', 'USD'],
    ['CA$', 'CAD'], ['C$', 'CAD'], ['CAD', 'CAD'], ['AU$', 'AUD'], ['A$', 'AUD'], ['AUD', 'AUD'],
    ['$', '$'], ['£', 'GBP'], ['GBP', 'GBP'], ['CHF', 'CHF'], ['SFr.', 'CHF'], ['Fr.', 'CHF'], ['sFr', 'CHF'],
    ['¥', 'JPY'], ['JPY', 'JPY'], ['SEK', 'SEK'], ['NOK', 'NOK'], ['DKK', 'DKK'], ['PLN', 'PLN'],
    ['zł', 'PLN'], ['CZK', 'CZK'], ['Kč', 'CZK'], ['HUF', 'HUF'], ['Ft', 'HUF'], ['CNY', 'CNY'], ['RMB', 'CNY'],
    ['INR', 'INR'], ['₹', 'INR'], ['Rs.', 'INR'], ['Rs', 'INR'],
    ['RM', 'MYR'], ['MYR', 'MYR'], ['TRY', 'TRY'], ['₺', 'TRY'], ['BRL', 'BRL'], ['R$', 'BRL'], ['MXN', 'MXN'],
    ['ZAR', 'ZAR'], ['HKD', 'HKD'], ['SGD', 'SGD'], ['NZD', 'NZD'], ['RUB', 'RUB'], ['₽', 'RUB'], ['kr', 'kr'],
    ['RON', 'RON'], ['BGN', 'BGN'], ['ISK', 'ISK'], ['ILS', 'ILS'], ['₪', 'ILS'], ['KRW', 'KRW'], ['₩', 'KRW']
  ].sort(function (a, b) { return b[0].length - a[0].length; });

  var DOLLAR_CURRENCIES = ['USD', 'CAD', 'AUD', 'NZD', 'HKD', 'SGD', 'MXN'];
  var KRONA_CURRENCIES = ['SEK', 'NOK', 'DKK', 'ISK'];

  // The currency mark starting at pos (after spaces), or null; OCR's C and e for € count only
  // right after an amount (after = true).
  function currencyAt(text, pos, after) {
    var i = pos;
    while (i < text.length && text[i] === ' ' && i - pos < 2) ++i;
    for (var k = 0; k < CURRENCY_MARKS.length; ++k) {
      var mark = CURRENCY_MARKS[k][0];
      if (text.substr(i, mark.length) === mark && !touchesWord(text, i, i + mark.length, mark)) {
        return { code: CURRENCY_MARKS[k][1], end: i + mark.length };
      }
    }
    if (after && (text[i] === 'C' || text[i] === 'e' || text[i] === '€') && !isLetter(text[i + 1] || ' ')) {
      return { code: 'EUR', end: i + 1, ocr: true };
    }
    return null;
  }

  function currencyBefore(text, pos) {
    var i = pos;
    while (i > 0 && text[i - 1] === ' ' && pos - i < 2) --i;
    for (var k = 0; k < CURRENCY_MARKS.length; ++k) {
      var mark = CURRENCY_MARKS[k][0];
      var s = i - mark.length;
      if (s >= 0 && text.substr(s, mark.length) === mark && !touchesWord(text, s, i, mark)) {
        return { code: CURRENCY_MARKS[k][1], start: s };
      }
    }
    return null;
  }

  // A mark of letters must not be part of a longer word (Europe, Frau); symbols always count.
  function touchesWord(text, s, e, mark) {
    if (!/[A-Za-z]/.test(mark)) return false;
    // A code that OCR glued to the capitals before it, right before its amount: "MWSTCHF 185.07".
    if (/^(?:EUR|CHF|USD|GBP|INR|MYR)$/.test(mark) && /[A-Z]/.test(text[s - 1] || ' ') && /^ ?\d/.test(text.substr(e, 2))) {
      return isLetter(text[e] || ' ');
    }
    return isLetter(text[s - 1] || ' ') || isLetter(text[e] || ' ');
  }

  // Amounts of a line: {cents, start, end, currency, explicitSign}.
  function findAmounts(line) {
    if (line.amounts) return line.amounts;
    var text = line.numbers;
    var amounts = [];
    AMOUNT_REGEX.lastIndex = 0;
    var m;
    while ((m = AMOUNT_REGEX.exec(text)) !== null) {
      var s = m.index, e = s + m[0].length;
      var before = s > 0 ? text[s - 1] : ' ';
      var before2 = s > 1 ? text[s - 2] : ' ';
      // Inside a longer number, a date, a time or a code.
      if (isDigit(before) || ((before === '.' || before === ',' || before === ':' || before === '/') && isDigit(before2)) ||
          /[A-Za-z]/.test(before) && /\d/.test(m[0]) && isCodeLike(text, s)) {
        AMOUNT_REGEX.lastIndex = s + 1;
        continue;
      }
      var rest = text.substr(e, 3);
      if (/^[.:\/][0-9]/.test(rest) || /^ ?%/.test(rest) || /^[A-Za-z]{1}\d/.test(rest)) {
        AMOUNT_REGEX.lastIndex = s + 1;
        continue;
      }
      var raw = m[0];
      var hasDecimals = /[.,] ?\d{2}$/.test(raw) || /[.,](?:--?|–)$/.test(raw);
      var curAfter = currencyAt(line.text, e, true);
      var curBefore = currencyBefore(line.text, s);
      // OCR without the rupee sign reads "₹66.47" as "%66.47"; a per cent sign never stands so.
      if (!curBefore && hasDecimals && line.text[s - 1] === '%' && !/[0-9%]/.test(line.text[s - 2] || ' ') &&
          !/\d ?$/.test(line.text.substring(Math.max(0, s - 3), s - 1))) {
        curBefore = { code: 'INR', start: s - 1, ocr: true };
      }
      if (curAfter && curAfter.ocr && !hasDecimals) curAfter = null;
      if (!hasDecimals && !curAfter && !curBefore) continue;
      if (!hasDecimals && /^0\d/.test(raw)) continue;
      var cents = parseCents(raw);
      if (cents === null) continue;
      var sign = 1;
      var lead = line.text.substring(Math.max(0, (curBefore ? curBefore.start : s) - 2), curBefore ? curBefore.start : s);
      if (/[-−–]\s?$/.test(lead) && !/[0-9A-Za-z][-−–]$/.test(line.text.substring(Math.max(0, s - 3), s))) sign = -1;
      var tailEnd = curAfter ? curAfter.end : e;
      if (line.text[tailEnd] === '-' && !isDigit(line.text[tailEnd + 1] || ' ') && !/[.,]$/.test(raw.substr(-2, 1))) sign = -1;
      if (line.text[s - 1] === '(' && line.text[e] === ')') sign = -1;
      amounts.push({ cents: sign * cents, start: s, end: e, currency: curAfter ? curAfter.code : curBefore ? curBefore.code : null,
                     signed: sign < 0, decimals: hasDecimals, line: line });
    }
    line.amounts = amounts;
    return amounts;
  }

  // A number glued to letters before it (A19, Nr4711) is a code, unless the letters are a
  // currency or a label end such as "EUR" or ":".
  function isCodeLike(text, s) {
    var j = s;
    while (j > 0 && /[A-Za-z]/.test(text[j - 1])) --j;
    var word = text.substring(j, s);
    return !/^(EUR|USD|GBP|CHF|Fr|SFr|CAD|AUD|US|C|A|R|kr|Euro|RM|MYR|Rs|INR)$/.test(word);
  }

  function parseCents(raw) {
    var t = raw.replace(/[\s'’]/g, '');
    var m = /^(.*?)[.,](\d{2}|--?|–)$/.exec(t);
    var whole, cents = 0;
    if (m && /^\d{2}$/.test(m[2])) {
      whole = m[1];
      cents = parseInt(m[2], 10);
    } else if (m) {
      whole = m[1];
    } else {
      whole = t;
    }
    whole = whole.replace(/[.,]/g, '');
    if (!/^\d+$/.test(whole) || whole.length > 12) return null;
    return parseInt(whole, 10) * 100 + cents;
  }

  var RATE_REGEX = /(\d{1,2}(?:[.,]\d{1,3})?) ?%/g;

  function findRates(line) {
    if (line.rates) return line.rates;
    var text = line.numbers;
    var rates = [];
    RATE_REGEX.lastIndex = 0;
    var m;
    while ((m = RATE_REGEX.exec(text)) !== null) {
      var before = m.index > 0 ? text[m.index - 1] : ' ';
      var before2 = m.index > 1 ? text[m.index - 2] : ' ';
      if (isDigit(before) || ((before === '.' || before === ',') && isDigit(before2))) continue;
      var rate = parseFloat(m[1].replace(',', '.'));
      rates.push({ rate: rate, start: m.index, end: m.index + m[0].length });
    }
    line.rates = rates;
    return rates;
  }

  var KNOWN_RATES = [0, 2.1, 2.5, 2.6, 3, 3.7, 3.8, 4, 5, 5.5, 6, 7, 7.7, 8, 8.1, 9, 10, 12, 13, 13.5, 14, 15, 16,
                     17, 18, 19, 20, 21, 22, 23, 24, 25, 25.5, 27];

  // ---------------------------------------------------------------------------------------
  // Dates

  var MONTHS = {
    1: ['januar', 'janner', 'jan', 'january', 'janvier', 'janv', 'enero', 'ene', 'gennaio', 'gen'],
    2: ['februar', 'feber', 'feb', 'february', 'fevrier', 'fevr', 'fev', 'febrero', 'febbraio'],
    3: ['marz', 'maerz', 'mar', 'mrz', 'march', 'mars', 'marzo'],
    4: ['april', 'apr', 'avril', 'avr', 'abril', 'abr', 'aprile'],
    5: ['mai', 'may', 'mayo', 'maggio', 'mag'],
    6: ['juni', 'jun', 'june', 'juin', 'junio', 'giugno', 'giu'],
    7: ['juli', 'jul', 'july', 'juillet', 'juil', 'julio', 'luglio', 'lug'],
    8: ['august', 'aug', 'aout', 'agosto', 'ago'],
    9: ['september', 'sept', 'sep', 'septembre', 'septiembre', 'setiembre', 'settembre', 'set'],
    10: ['oktober', 'okt', 'october', 'oct', 'octobre', 'octubre', 'ottobre', 'ott'],
    11: ['november', 'nov', 'novembre', 'noviembre'],
    12: ['dezember', 'dez', 'december', 'dec', 'decembre', 'diciembre', 'dic', 'dicembre']
  };
  var MONTH_BY_NAME = {};
  var MONTH_NAMES = [];
  Object.keys(MONTHS).forEach(function (month) {
    MONTHS[month].forEach(function (name) {
      MONTH_BY_NAME[name] = parseInt(month, 10);
      MONTH_NAMES.push(name);
    });
  });
  MONTH_NAMES.sort(function (a, b) { return b.length - a.length; });
  var MONTH_ALT = '(' + MONTH_NAMES.join('|') + ')';

  var NUMERIC_DATE = /(\d{1,2}) ?([.\/-]) ?(\d{1,2}) ?\2 ?(\d{4}|\d{2})(?![\d])/g;
  var ISO_DATE = /(\d{4})([-.\/])(\d{1,2})\2(\d{1,2})(?![\d])/g;
  var DAY_MONTH_YEAR = new RegExp('(\\d{1,2})(?:\\.|er|st|nd|rd|th)?[ .-]{0,2}(?:de |of )?' + MONTH_ALT +
                                  '\\.?,?[ .-]{0,2}(?:de |del )?(\\d{4}|\\d{2})(?![\\d])', 'g');
  var MONTH_DAY_YEAR = new RegExp(MONTH_ALT + '\\.? ?(\\d{1,2})(?:st|nd|rd|th)?,? (\\d{4})(?![\\d])', 'g');

  function thisYear() {
    return new Date().getFullYear();
  }

  function fullYear(y) {
    if (y >= 100) return y;
    var pivot = (thisYear() % 100) + 5;
    return y <= pivot ? 2000 + y : 1900 + y;
  }

  function validDay(y, m, d) {
    if (m < 1 || m > 12 || d < 1) return 0;
    var days = [31, (y % 4 === 0 && (y % 100 !== 0 || y % 400 === 0)) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
    if (d > days[m - 1]) return 0;
    return y * 10000 + m * 100 + d;
  }

  // The dates of a line: {day, start, end, year}. Years far from today are kept (as found
  // values) but marked implausible for the document date.
  function findDates(line, preferMDY) {
    if (line.dates) return line.dates;
    var text = line.numbers;
    var lower = text.toLowerCase();
    var dates = [];
    function add(y, m, d, s, e) {
      var day = validDay(y, m, d);
      if (!day) return;
      var overlaps = dates.some(function (x) { return s < x.end && x.start < e; });
      if (overlaps) return;
      dates.push({ day: day, year: y, start: s, end: e, line: line });
    }
    function bounded(s) {
      var before = s > 0 ? text[s - 1] : ' ';
      var before2 = s > 1 ? text[s - 2] : ' ';
      return !isDigit(before) && !((before === '.' || before === '/' || before === '-' || before === ',') && isDigit(before2));
    }
    var m;
    ISO_DATE.lastIndex = 0;
    while ((m = ISO_DATE.exec(text)) !== null) {
      if (!bounded(m.index)) continue;
      add(+m[1], +m[3], +m[4], m.index, m.index + m[0].length);
    }
    NUMERIC_DATE.lastIndex = 0;
    while ((m = NUMERIC_DATE.exec(text)) !== null) {
      if (!bounded(m.index)) { NUMERIC_DATE.lastIndex = m.index + 1; continue; }
      var a = +m[1], b = +m[3], y = fullYear(+m[4]);
      var s = m.index, e = s + m[0].length;
      var monthFirst = m[2] !== '.' && preferMDY;
      var first = monthFirst ? validDay(y, a, b) : validDay(y, b, a);
      if (first) add(y, monthFirst ? a : b, monthFirst ? b : a, s, e);
      else if (m[2] !== '.') add(y, monthFirst ? b : a, monthFirst ? a : b, s, e);
    }
    // Month names: matched in the folded view (März, Août), which keeps offsets only roughly,
    // so the offsets come from the view's map.
    var view = labelView(lower);
    DAY_MONTH_YEAR.lastIndex = 0;
    while ((m = DAY_MONTH_YEAR.exec(view.text)) !== null) {
      var vs = m.index, ve = vs + m[0].length;
      if (vs > 0 && isDigit(view.text[vs - 1])) continue;
      var nameEnd = view.text.indexOf(m[2], vs + m[1].length) + m[2].length;
      if (/[a-z]/.test(view.text[nameEnd] || ' ')) continue;
      add(fullYear(+m[3]), MONTH_BY_NAME[m[2]], +m[1], view.map[vs], view.map[ve]);
    }
    MONTH_DAY_YEAR.lastIndex = 0;
    while ((m = MONTH_DAY_YEAR.exec(view.text)) !== null) {
      var ms = m.index;
      if (/[a-z]/.test(view.text[ms - 1] || ' ')) continue;
      if (/[a-z]/.test(view.text[ms + m[1].length] || ' ')) continue;
      add(+m[3], MONTH_BY_NAME[m[1]], +m[2], view.map[ms], view.map[ms + m[0].length]);
    }
    dates.sort(function (x, y2) { return x.start - y2.start; });
    line.dates = dates;
    return dates;
  }

  function plausibleYear(year) {
    var now = thisYear();
    return year >= 1995 && year <= now + 2;
  }

  // ---------------------------------------------------------------------------------------
  // IBANs

  var IBAN_COUNTRIES = (function () {
    var list = 'AD24 8n12c;AE23 19n;AL28 8n16c;AT20 16n;AX18 14n;AZ28 4a20c;BA20 16n;BE16 12n;BG22 4a6n8c;' +
        'BH22 4a14c;BI27 23n;BL27 10n11c2n;BR29 23n1a1c;BY28 4c4n16c;CH21 5n12c;CR22 18n;CY28 8n16c;CZ24 20n;' +
        'DE22 18n;DJ27 23n;DK18 14n;DO28 4c20n;EE20 16n;EG29 25n;ES24 20n;FI18 14n;FK18 2a12n;FO18 14n;' +
        'FR27 10n11c2n;GB22 4a14n;GE22 2a16n;GF27 10n11c2n;GG22 4a14n;GI23 4a15c;GL18 14n;GP27 10n11c2n;' +
        'GR27 7n16c;GT28 24c;HN28 4a20n;HR21 17n;HU28 24n;IE22 4a14n;IL23 19n;IM22 4a14n;IQ23 4a15n;IS26 22n;' +
        'IT27 1a10n12c;JE22 4a14n;JO30 4a4n18c;KW30 4a22c;KZ20 3n13c;LB28 4n20c;LC32 4a24c;LI21 5n12c;' +
        'LT20 16n;LU20 3n13c;LV21 4a13c;LY25 21n;MC27 10n11c2n;MD24 2c18c;ME22 18n;MF27 10n11c2n;' +
        'MK19 3n10c2n;MN20 16n;MQ27 10n11c2n;MR27 23n;MT31 4a5n18c;MU30 4a19n3a;NC27 10n11c2n;NI28 4a20n;' +
        'NL18 4a10n;NO15 11n;OM23 3n16c;PF27 10n11c2n;PK24 4a16c;PL28 24n;PM27 10n11c2n;PS29 4a21c;PT25 21n;' +
        'QA29 4a21c;RE27 10n11c2n;RO24 4a16c;RS22 18n;RU33 14n15c;SA24 2n18c;SC31 4a20n3a;SD18 14n;SE24 20n;' +
        'SI19 15n;SK24 20n;SM27 1a10n12c;SO23 19n;ST25 21n;SV28 4a20n;TF27 10n11c2n;TL23 19n;TN24 20n;' +
        'TR26 6n16c;UA29 6n19c;VA22 18n;VG24 4a16n;WF27 10n11c2n;XK20 16n;YE30 4a4n18c;YT27 10n11c2n;' +
        'AO25 21n;BF27 23n;BJ28 24n;CI28 1a23n;CM27 23n;CV25 21n;DZ24 20n;IR26 22n;MG27 23n;ML28 1a23n;' +
        'MZ25 21n;SN28 1a23n';
    var table = {};
    list.split(';').forEach(function (entry) {
      var code = entry.substr(0, 2);
      var length = parseInt(entry.substr(2, 2), 10);
      var pattern = 'nn';
      entry.substr(5).replace(/(\d+)([nac])/g, function (all, count, kind) {
        for (var i = 0; i < +count; ++i) pattern += kind;
        return '';
      });
      table[code] = { length: length, pattern: pattern };
    });
    return table;
  })();

  var DIGIT_FOR_LETTER = { O: '0', Q: '0', D: '0', I: '1', L: '1', Z: '2', S: '5', G: '6', B: '8', T: '7' };

  function ibanValid(iban) {
    var country = IBAN_COUNTRIES[iban.substr(0, 2)];
    if (!country || iban.length !== country.length) return false;
    var rest = iban.substr(2);
    for (var i = 0; i < rest.length; ++i) {
      var c = rest[i], kind = country.pattern[i];
      if (kind === 'n' && !isDigit(c)) return false;
      if (kind === 'a' && !/[A-Z]/.test(c)) return false;
      if (kind === 'c' && !/[A-Z0-9]/.test(c)) return false;
    }
    var moved = iban.substr(4) + iban.substr(0, 4);
    var remainder = 0;
    for (var k = 0; k < moved.length; ++k) {
      var ch = moved.charCodeAt(k);
      var value = ch >= 65 ? String(ch - 55) : moved[k];
      for (var j = 0; j < value.length; ++j) remainder = (remainder * 10 + (value.charCodeAt(j) - 48)) % 97;
    }
    return remainder === 1;
  }

  // Where the country's structure wants a digit, OCR's look-alike letters become digits.
  function ibanRepaired(candidate) {
    var country = IBAN_COUNTRIES[candidate.substr(0, 2)];
    if (!country) return candidate;
    var out = candidate.substr(0, 2);
    for (var i = 2; i < candidate.length; ++i) {
      var c = candidate[i];
      out += country.pattern[i - 2] === 'n' && DIGIT_FOR_LETTER[c] ? DIGIT_FOR_LETTER[c] : c;
    }
    return out;
  }

  // IBANs of a line, written in groups or in one piece: {iban, start, end}.
  function findIbans(line) {
    if (line.ibans) return line.ibans;
    var text = line.text.toUpperCase();
    var ibans = [];
    var re = /[A-Z]{2}/g;
    var m;
    while ((m = re.exec(text)) !== null) {
      var s = m.index;
      if (s > 0 && /[A-Z0-9]/.test(text[s - 1])) { re.lastIndex = s + 1; continue; }
      var country = IBAN_COUNTRIES[m[0]];
      if (!country) { re.lastIndex = s + 1; continue; }
      var collected = '';
      var i = s;
      var gapOpen = false;
      while (i < text.length && collected.length < country.length) {
        var c = text[i];
        if (/[A-Z0-9]/.test(c)) { collected += c; gapOpen = false; }
        else if ((c === ' ' || c === '-' || c === '.') && !gapOpen && collected.length >= 2) gapOpen = true;
        else break;
        ++i;
      }
      if (collected.length !== country.length || /[A-Z0-9]/.test(text[i] || ' ')) { re.lastIndex = s + 1; continue; }
      var iban = collected;
      if (!ibanValid(iban)) iban = ibanRepaired(collected);
      if (ibanValid(iban)) {
        ibans.push({ iban: iban, start: s, end: i, line: line });
        re.lastIndex = i;
      } else {
        re.lastIndex = s + 1;
      }
    }
    line.ibans = ibans;
    return ibans;
  }

  // ---------------------------------------------------------------------------------------
  // Values and their labels

  // A line's items in text order: label groups (consecutive labels with nothing but rates,
  // signs and filler between them) and the amounts that follow a group up to the next one.
  function labelGroups(line) {
    if (line.groups) return line.groups;
    // A currency word in front of its amount ("MwSt 7 % EUR 1,54") names no amount of its own.
    var labels = findLabels(line).filter(function (label, i) {
      return !(i > 0 && /^euro?$/.test(label.phrase) && /^ ?[-−]?\d/.test(line.numbers.substr(label.end, 3)));
    });
    var amounts = findAmounts(line);
    var dates = line.dates || [];
    var groups = [];
    labels.forEach(function (label) {
      var last = groups[groups.length - 1];
      var between = last ? line.text.substring(last.end, label.start) : null;
      var joinable = last && !amounts.some(function (a) { return a.start >= last.end && a.start < label.start; }) &&
          !dates.some(function (d) { return d.start >= last.end && d.start < label.start; }) &&
          between.length < 25 && !/ {4}/.test(between);
      if (joinable) {
        last.labels.push(label);
        last.end = label.end;
      } else {
        groups.push({ labels: [label], start: label.start, end: label.end, line: line });
      }
    });
    groups.forEach(function (group, i) {
      group.limit = i + 1 < groups.length ? groups[i + 1].start : line.text.length;
      group.kinds = {};
      group.weight = 0;
      group.labels.forEach(function (l) {
        group.kinds[l.kind] = true;
        if (l.kind === 'gross' || l.kind === 'date') group.weight = Math.max(group.weight, l.weight);
      });
      group.role = roleOf(group);
      group.due = group.labels.some(function (l) { return l.due; });
      group.rate = null;
      findRates(line).forEach(function (r) {
        if (r.start >= group.start && r.start < group.limit && group.rate === null) group.rate = r.rate;
      });
      group.x0 = boxOf(line, group.start, group.end).x;
      var b = boxOf(line, group.start, group.end);
      group.x1 = b.x + b.w;
    });
    line.groups = groups;
    return groups;
  }

  // What the amounts after a group of labels are: "gross", "net", "tax" or "other".
  function roleOf(group) {
    var k = group.kinds;
    if (k.other) return 'other';
    if (k.net && !(k.gross && group.labels.some(function (l) { return /brutto|gross|incl|inkl/.test(l.phrase); }))) return 'net';
    if (k.tax) return k.gross && k.incl ? 'gross' : 'tax';
    if (k.gross) return 'gross';
    return null;
  }

  // For every amount of the document: the role given by its line's labels, or by a label
  // group directly above it (table headers, boxes with the label on top).
  function assignRoles(pages) {
    var all = [];
    pages.forEach(function (page) {
      page.lines.forEach(function (line, li) {
        var groups = labelGroups(line);
        findAmounts(line).forEach(function (amount) {
          amount.role = null;
          amount.weight = 0;
          amount.below = false;
          var owner = null;
          groups.forEach(function (g) { if (g.start <= amount.start && amount.start < g.limit) owner = g; });
          // Amounts inside the group's rate text ("19 %") never reach here; an amount after
          // another amount of the same group still belongs to the group.
          if (owner && owner.role) {
            amount.role = owner.role;
            amount.weight = owner.weight;
            amount.group = owner;
            amount.due = owner.due;
          } else if (!owner || !owner.role) {
            var above = groupAbove(page, li, amount);
            if (above && above.role) {
              amount.role = above.role;
              amount.weight = above.weight - 1;
              amount.group = above;
              amount.due = above.due;
              amount.below = true;
            }
          }
          amount.box = boxOf(line, amount.start, amount.end);
          amount.page = page.index;
          amount.lineIndex = li;
          all.push(amount);
        });
        // Several amounts after one total label ("Gesamt 20,93 2,52 23,45"): the last is
        // the total, the others are its parts.
        findAmounts(line).forEach(function (amount, i, list) {
          var later = list.slice(i + 1).some(function (b) { return b.role === 'gross' && b.group === amount.group; });
          if (amount.role === 'gross' && later) amount.role = null;
        });
      });
    });
    return all;
  }

  // The label group whose horizontal extent covers the value, on one of the two lines above,
  // when that group has no value of its own.
  function groupAbove(page, li, value) {
    var line = page.lines[li];
    var box = boxOf(line, value.start, value.end);
    for (var k = li - 1; k >= 0 && k >= li - 2; --k) {
      var upper = page.lines[k];
      if (line.y - upper.bottom > 2.5 * line.height) return null;
      var groups = labelGroups(upper);
      for (var g = 0; g < groups.length; ++g) {
        var group = groups[g];
        var own = findAmounts(upper).some(function (a) { return a.start >= group.start && a.start < group.limit; }) ||
            (upper.dates || []).some(function (d) { return d.start >= group.start && d.start < group.limit; });
        if (own) continue;
        var overlap = Math.min(group.x1, box.x + box.w) - Math.max(group.x0, box.x);
        if (overlap > -6) return group;
      }
    }
    return null;
  }

  // ---------------------------------------------------------------------------------------
  // Taxes

  function near(a, b, tolerance) {
    return Math.abs(a - b) <= tolerance;
  }

  // The tax of a gross amount at a rate, in cents.
  function taxOfGross(gross, rate) {
    return gross * rate / (100 + rate);
  }

  function allowedRate(rate, config) {
    if (config.taxRates.some(function (r) { return near(r, rate, 0.001); })) return true;
    return KNOWN_RATES.some(function (r) { return near(r, rate, 0.001); });
  }

  // Tax entries {rate, cents} from lines labelled as tax, and from rows of tax tables whose
  // rate and amounts agree (net × rate = tax, net + tax = gross) without any label.
  function findTaxEntries(pages, amounts, config) {
    var entries = [];
    var mentions = [];
    pages.forEach(function (page) {
      page.lines.forEach(function (line) {
        var lineAmounts = findAmounts(line);
        var rates = findRates(line).filter(function (r) { return allowedRate(r.rate, config); });
        var groups = labelGroups(line);
        var blocked = groups.some(function (g) { return g.role === 'other' || g.role === 'net' || g.role === 'gross'; });
        groups.forEach(function (g) {
          if (g.kinds.tax && g.rate !== null && allowedRate(g.rate, config)) {
            mentions.push({ rate: g.rate, incl: !!g.kinds.incl, line: line });
          }
        });
        var taxAmounts = lineAmounts.filter(function (a) { return a.role === 'tax'; });
        if (taxAmounts.length) {
          var byGroup = {};
          taxAmounts.forEach(function (a) {
            var key = a.group ? a.group.start + ':' + a.group.line.y : 'x';
            (byGroup[key] = byGroup[key] || []).push(a);
          });
          Object.keys(byGroup).forEach(function (key) {
            var list = byGroup[key];
            var group = list[0].group;
            var rate = group ? group.rate : null;
            if (rate === null) rate = rateBefore(rates, list[0].start);
            if (rate === null) rate = bareTableRate(line, lineAmounts, config);
            // A rate written on a tax line is taken as it stands (US sales taxes vary by place).
            if (rate !== null && !(rate >= 0 && rate <= 30)) return;
            var chosen = pickTaxAmount(list, lineAmounts, rate);
            if (rate === 0 && chosen && chosen.cents !== 0) return;
            if (chosen) entries.push({ rate: rate, cents: chosen.cents, amount: chosen, line: line });
          });
          return;
        }
        if (blocked || rates.length > 1 || lineAmounts.length < 2) return;
        var rowRate = rates.length ? rates[0].rate : bareTableRate(line, lineAmounts, config);
        var row = rowRate !== null ? taxTableRow(lineAmounts, rowRate) : null;
        if (row) entries.push({ rate: rowRate, cents: row.tax.cents, amount: row.tax, line: line, row: row });
      });
    });
    return { entries: entries, mentions: mentions };
  }

  // A rate without "%" in a row of a tax table ("1.239,21  19  235,45", the column headed
  // "Steuersatz [%]"): a bare number among the amounts that is a known rate and of which
  // one amount is the tax of another.
  function bareTableRate(line, lineAmounts, config) {
    if (findRates(line).length || lineAmounts.length < 2) return null;
    var bare = /(^|\s)(\d{1,2}(?:[.,]\d{1,3})?)(?=\s|$)/g;
    var m;
    while ((m = bare.exec(line.numbers)) !== null) {
      var at = m.index + m[1].length;
      var inside = lineAmounts.some(function (a) { return at >= a.start && at < a.end; });
      var rate = parseFloat(m[2].replace(',', '.'));
      if (inside || !(rate > 0) || !allowedRate(rate, config)) continue;
      if (taxTableRow(lineAmounts, rate)) return rate;
    }
    return null;
  }

  function rateBefore(rates, pos) {
    var best = null;
    rates.forEach(function (r) { if (r.start < pos) best = r.rate; });
    if (best === null && rates.length === 1) best = rates[0].rate;
    return best;
  }

  // Of several amounts on a tax line, the one that is the tax of another (the base); else
  // the last one.
  function pickTaxAmount(list, lineAmounts, rate) {
    if (list.length === 1 && (rate === null || lineAmounts.length === 1)) return list[0];
    if (rate !== null) {
      for (var i = list.length - 1; i >= 0; --i) {
        var t = list[i].cents;
        var base = lineAmounts.some(function (b) {
          return b !== list[i] && (near(b.cents * rate / 100, t, 1.01) || near(taxOfGross(b.cents, rate), t, 1.01));
        });
        if (base) return list[i];
      }
    }
    return list[list.length - 1];
  }

  // A row such as "A 19 % 8,40 1,60 10,00": some amount is the tax of another at the rate.
  function taxTableRow(lineAmounts, rate) {
    for (var i = 0; i < lineAmounts.length; ++i) {
      for (var j = 0; j < lineAmounts.length; ++j) {
        if (i === j) continue;
        var tax = lineAmounts[i], other = lineAmounts[j];
        if (tax.cents === 0 || Math.abs(tax.cents) >= Math.abs(other.cents)) continue;
        if (near(other.cents * rate / 100, tax.cents, 1.01)) return { tax: tax, net: other };
        if (near(taxOfGross(other.cents, rate), tax.cents, 1.01)) return { tax: tax, gross: other };
      }
    }
    return null;
  }

  // ---------------------------------------------------------------------------------------
  // Document values

  function median(values) {
    if (!values.length) return 0;
    var s = values.slice().sort(function (a, b) { return a - b; });
    return s[Math.floor(s.length / 2)];
  }

  function isCreditNote(pages) {
    var page = pages[0];
    if (!page) return false;
    return page.lines.some(function (line) {
      if (line.y > page.height * 0.5) return false;
      // A title: first in its line or in a column of its own (after a wide gap).
      return findLabels(line).some(function (l) {
        if (l.kind !== 'creditNote') return false;
        var before = line.text.substring(0, l.start);
        var column = before.lastIndexOf('    ');
        return (column < 0 ? before : before.substring(column + 4)).trim().length < 3;
      });
    });
  }

  // Net amounts by value, for the check net + tax = gross.
  function chooseGross(amounts, taxTotal, pages, config) {
    var heights = [];
    pages.forEach(function (p) { p.lines.forEach(function (l) { heights.push(l.height); }); });
    var typical = median(heights);
    var nets = amounts.filter(function (a) { return a.role === 'net'; });
    var candidates = amounts.filter(function (a) { return a.role === 'gross'; });
    var count = amounts.length;
    // How far the amount is from net + tax (null without both).
    function misfit(a) {
      if (taxTotal === null || !nets.length) return null;
      return Math.min.apply(null, nets.map(function (n) { return Math.abs(n.cents + taxTotal - a.cents); }));
    }
    var grandTotals = candidates.filter(function (a) { return !a.due && a.weight >= 3; });
    var best = null;
    candidates.forEach(function (a, i) {
      var others = grandTotals.filter(function (g) { return g.cents !== a.cents; });
      // Left to pay after a prepayment, which may be negative: not the gross beside a grand total.
      if (a.due && a.cents < 0 && others.some(function (g) { return g.cents > 0; })) return;
      var score = 10 + 2 * a.weight - (a.below ? 2 : 0);
      if (a.line.height > typical * 1.15) score += 2;
      if (a.currency) score += 1;
      if (taxTotal !== null) {
        var off = misfit(a);
        // An amount due a rounding away from net + tax loses to the grand total that fits as well.
        var totalFitsBetter = a.due && others.some(function (g) { return misfit(g) <= off; });
        if (off !== null && off <= 1.01 && !totalFitsBetter) score += 6;
        else if (Math.abs(taxTotal) >= Math.abs(a.cents)) score -= 6;
      }
      if (a.cents === 0) score -= 5;
      // Later totals win ties: the last sum of a document is the one to pay.
      score += 0.5 * (amounts.indexOf(a) / Math.max(1, count));
      if (!best || score >= best.score) best = { amount: a, score: score };
    });
    if (best) return withoutMisreadMark(best.amount, misfit(best.amount), nets, taxTotal);
    if (taxTotal !== null && nets.length) {
      var net = nets[nets.length - 1].cents;
      return net + taxTotal;
    }
    return null;
  }

  // A currency sign OCR took for a digit ("₹10.50" read "710.50"): the total that is net
  // plus tax with one digit more in front is net plus tax.
  function withoutMisreadMark(amount, off, nets, taxTotal) {
    if (off === null || off <= 1.01 || amount.cents <= 0) return amount.cents;
    for (var i = 0; i < nets.length; ++i) {
      var fitting = nets[i].cents + taxTotal;
      var digits = String(amount.cents), rest = String(fitting);
      if (fitting > 0 && digits.length === rest.length + 1 && digits.substr(1) === rest) return fitting;
    }
    return amount.cents;
  }

  function resolveTaxes(found, gross, config) {
    var entries = found.entries;
    // "0 % ... 0,00": a stated zero tax (small business, exempt or intra-community supply).
    var zero = entries.some(function (e) { return e.rate === 0 && e.cents === 0; });
    // Same rate and amount found twice (summary and footer, two pages) is one tax line.
    var unique = [];
    entries.forEach(function (e) {
      if (e.cents === 0) return;
      var same = unique.filter(function (u) { return u.cents === e.cents && (u.rate === e.rate || u.rate === null || e.rate === null); });
      if (same.length) {
        if (same[0].rate === null) same[0].rate = e.rate;
        return;
      }
      unique.push({ rate: e.rate, cents: e.cents });
    });
    var rated = unique.filter(function (u) { return u.rate !== null; });
    var unrated = unique.filter(function (u) { return u.rate === null; });
    // A line of the total tax beside the lines per rate.
    var ratedSum = rated.reduce(function (s, u) { return s + u.cents; }, 0);
    unrated = unrated.filter(function (u) { return !(rated.length && u.cents === ratedSum); });
    // One rate found several times with other amounts: keep the one that fits the gross.
    var byRate = {};
    rated.forEach(function (u) { (byRate[u.rate] = byRate[u.rate] || []).push(u); });
    rated = Object.keys(byRate).map(function (rate) {
      var list = byRate[rate];
      if (list.length === 1) return list[0];
      var fitting = gross !== null ? list.filter(function (u) { return near(taxOfGross(gross, +rate), u.cents, 1.01); }) : [];
      return fitting.length ? fitting[0] : list[list.length - 1];
    });
    if (!rated.length && unrated.length) {
      var tax = unrated[unrated.length - 1].cents;
      var rate = gross !== null ? inferRate(gross, tax, config) : null;
      return { total: tax, lines: rate !== null ? [[rate, tax]] : [] };
    }
    if (rated.length) {
      var total = rated.reduce(function (s, u) { return s + u.cents; }, 0);
      var lines = rated.sort(function (a, b) { return b.rate - a.rate; }).map(function (u) { return [u.rate, u.cents]; });
      return { total: total, lines: lines };
    }
    if (zero) return { total: 0, lines: [[0, 0]], zero: true };
    // Only a stated rate ("inkl. 19 % MwSt") and the gross: the included tax.
    var rates = [];
    found.mentions.forEach(function (m) { if (rates.indexOf(m.rate) < 0) rates.push(m.rate); });
    if (rates.length === 1 && gross !== null && found.mentions.some(function (m) { return m.incl; })) {
      var included = Math.round(taxOfGross(gross, rates[0]));
      return { total: included, lines: [[rates[0], included]] };
    }
    return null;
  }

  function inferRate(gross, tax, config) {
    var rates = config.taxRates.concat(KNOWN_RATES);
    for (var i = 0; i < rates.length; ++i) {
      if (rates[i] > 0 && near(taxOfGross(gross, rates[i]), tax, 1.01)) return rates[i];
    }
    return null;
  }

  function chooseDate(pages, config) {
    var best = null;
    var order = 0;
    pages.forEach(function (page) {
      page.lines.forEach(function (line, li) {
        var dates = findDates(line, config.preferMDY);
        if (!dates.length) return;
        var groups = labelGroups(line);
        dates.forEach(function (d) {
          ++order;
          if (!plausibleYear(d.year)) return;
          var owner = null;
          groups.forEach(function (g) { if (g.start <= d.start && d.start < g.limit) owner = g; });
          var score = 1;
          var label = owner ? dateLabel(owner) : null;
          if (!owner || !label) {
            var above = groupAboveDate(page, li, line, d);
            if (above) label = dateLabel(above);
            if (label === 'other') return;
            if (label === 'doc') score += 5;
            else if (label === 'generic') score += 3;
          } else {
            if (label === 'other') return;
            score += label === 'doc' ? 8 : label === 'generic' ? 5 : 0;
          }
          // Only dates right after an other-date label are excluded; "bis" between two dates
          // marks the second as the end of a period.
          if (/ (bis|to|-|–) $/.test(line.lower.substring(Math.max(0, d.start - 5), d.start)) && line.dates.indexOf(d) > 0) return;
          // Place and date ("Berlin, 12.03.2024") and date with time (receipts).
          if (/[A-Za-zäöüß], ?$/.test(line.text.substring(0, d.start)) && line.text.substring(0, d.start).length < 40) score += 3;
          if (/^ ?,? ?\d{1,2}:\d{2}/.test(line.numbers.substr(d.end, 8)) || /\d{1,2}:\d{2} ?$/.test(line.numbers.substring(Math.max(0, d.start - 8), d.start))) score += 2;
          if (page.index === 0) score += 1;
          if (page.index === 0 && line.y < page.height * 0.4) score += 1;
          score -= order * 0.01;
          if (!best || score > best.score) best = { day: d.day, score: score };
        });
      });
    });
    return best ? best.day : null;
  }

  // "doc" for the document's own date label, "generic" for a plain date label, "other" for
  // due, delivery, birth and order dates; null without date label. A document date label
  // joined to another ("Rechnungsdatum/Lieferdatum") still names the document's date.
  function dateLabel(group) {
    var doc = group.labels.some(function (l) { return l.kind === 'date' && l.weight >= 3; });
    if (doc) return 'doc';
    if (group.kinds.dateOther) return 'other';
    return group.kinds.date ? 'generic' : null;
  }

  function groupAboveDate(page, li, line, date) {
    var box = boxOf(line, date.start, date.end);
    for (var k = li - 1; k >= 0 && k >= li - 2; --k) {
      var upper = page.lines[k];
      if (line.y - upper.bottom > 2.5 * line.height) return null;
      var groups = labelGroups(upper);
      for (var g = 0; g < groups.length; ++g) {
        var group = groups[g];
        var own = (upper.dates || []).some(function (d) { return d.start >= group.start && d.start < group.limit; });
        if (own) continue;
        var overlap = Math.min(group.x1, box.x + box.w) - Math.max(group.x0, box.x);
        if (overlap > -6) return group;
      }
    }
    return null;
  }

  function chooseIban(pages) {
    var best = null;
    pages.forEach(function (page) {
      page.lines.forEach(function (line, li) {
        var ibans = findIbans(line);
        if (!ibans.length) return;
        var context = [line];
        for (var k = li - 1; k >= 0 && k >= li - 2; --k) {
          if (line.y - page.lines[k].bottom > 2.5 * line.height) break;
          context.push(page.lines[k]);
        }
        ibans.forEach(function (found, n) {
          var score = 0;
          var customer = false;
          context.forEach(function (l, distance) {
            findLabels(l).forEach(function (label) {
              // On the IBAN's own line only the words before it speak about it.
              if (distance === 0 && label.start > found.start) return;
              if (distance === 0 && ibans.some(function (o, m) { return m < n && label.start < o.start; }) && n > 0) return;
              if (label.kind === 'customerAccount') customer = true;
              if (label.kind === 'payeeAccount') score += distance === 0 ? 3 : 2;
              if (label.kind === 'iban' && distance === 0) score += 1;
            });
          });
          if (customer) return;
          if (line.y > page.height * 0.8) score += 2;
          if (!best || score > best.score) best = { iban: found.iban, score: score };
        });
      });
    });
    return best ? best.iban : null;
  }

  // The currency named most often (by symbol or code, amounts' marks included); ties go to
  // the first named. "$" and "kr" take the library's currency when it is one of theirs.
  function chooseCurrency(pages, config) {
    var counts = {};
    var first = [];
    function count(code) {
      if (code === '$') code = DOLLAR_CURRENCIES.indexOf(config.currency) >= 0 ? config.currency : 'USD';
      if (code === 'kr') {
        if (KRONA_CURRENCIES.indexOf(config.currency) < 0) return;
        code = config.currency;
      }
      if (!counts[code]) { counts[code] = 0; first.push(code); }
      counts[code]++;
    }
    pages.forEach(function (page) {
      page.lines.forEach(function (line) {
        var text = line.text;
        var used = [];
        findAmounts(line).forEach(function (a) {
          if (a.currency) count(a.currency);
          var after = currencyAt(text, a.end, true);
          if (after) used.push([a.end, after.end]);
          var before = currencyBefore(text, a.start);
          if (before) used.push([before.start, a.start]);
        });
        for (var i = 0; i < text.length; ++i) {
          if (used.some(function (u) { return i >= u[0] && i < u[1]; })) continue;
          for (var k = 0; k < CURRENCY_MARKS.length; ++k) {
            var mark = CURRENCY_MARKS[k][0];
            if (text.substr(i, mark.length) !== mark || touchesWord(text, i, i + mark.length, mark)) continue;
            // Short letter marks (Fr., Ft, kr) only as separate words next to a number.
            if (/^[A-Za-z.]{2,3}$/.test(mark) && mark !== mark.toUpperCase() && !/\d/.test(text.substr(Math.max(0, i - 3), mark.length + 6))) break;
            count(CURRENCY_MARKS[k][1]);
            i += mark.length - 1;
            break;
          }
        }
      });
    });
    var winner = null;
    first.forEach(function (code) { if (!winner || counts[code] > counts[winner]) winner = code; });
    return winner || (typeof config.currency === 'string' && config.currency ? config.currency : null);
  }

  function identifiersOf(pages) {
    var found = [];
    pages.forEach(function (page) {
      page.lines.forEach(function (line, li) {
        findLabels(line).forEach(function (label) {
          if (label.kind !== 'identifier') return;
          var rest = line.text.substring(label.end);
          var m = /^[\s.:#°ºo-]{0,4}(?:(?:nr|no|nummer|number)\.?[\s:#]{0,3})?([A-Za-z0-9][A-Za-z0-9\/._-]*[0-9][A-Za-z0-9\/_-]*)/i.exec(rest);
          if (m && !/ {4}/.test(rest.substring(0, m.index + m[0].length - m[1].length))) {
            var start = label.end + m[0].length - m[1].length;
            found.push({ value: m[1].replace(/[.\-]+$/, ''), box: boxOf(line, start, start + m[1].length), page: page.index });
            return;
          }
          var next = page.lines[li + 1];
          if (!next || next.y - line.bottom > 2 * line.height) return;
          var b = boxOf(line, label.start, label.end);
          next.words.forEach(function (w) {
            if (w.x + w.w < b.x - 6 || w.x > b.x + b.w + 6) return;
            if (!/\d/.test(w.text) || findDates(next, false).some(function (d) { return d.start <= w.start && w.start < d.end; })) return;
            if (found.some(function (f) { return f.page === page.index && f.box.y === w.y && f.box.x === w.x; })) return;
            found.push({ value: w.text.replace(/[.,;]+$/, ''), box: { x: w.x, y: w.y, w: w.w, h: w.h }, page: page.index });
          });
        });
      });
    });
    return found;
  }

  // ---------------------------------------------------------------------------------------
  // Entry points

  function normaliseConfig(config) {
    config = config && typeof config === 'object' ? config : {};
    var rates = Array.isArray(config.taxRates) ? config.taxRates.map(Number).filter(isFinite) : [];
    return { taxRates: rates, currency: typeof config.currency === 'string' ? config.currency : null,
             preferMDY: config.preferMDY === true, maxPages: config.maxPages, debug: config.debug === true };
  }

  function limitPages(pages, maxPages) {
    var n = typeof maxPages === 'number' && maxPages > 0 ? Math.floor(maxPages) : pages.length;
    return pages.slice(0, n);
  }

  function log(config, message) {
    if (config.debug && typeof nativeLogInfo === 'function') nativeLogInfo(32, 'features', message);
  }

  function fromCents(cents) {
    return Math.round(cents) / 100;
  }

  function parseFeatures(json, rawConfig) {
    var config = normaliseConfig(rawConfig);
    var pages;
    try {
      pages = limitPages(readPages(json), config.maxPages);
    } catch (e) {
      log(config, 'unreadable found document: ' + e);
      return { success: false, info: {}, error: String(e) };
    }
    var info = {};
    var amounts = assignRoles(pages);
    pages.forEach(function (p) { p.lines.forEach(function (l) { findDates(l, config.preferMDY); }); });
    var day = chooseDate(pages, config);
    if (day !== null) info.date = day;

    var taxFound = findTaxEntries(pages, amounts, config);
    var firstTaxes = resolveTaxes(taxFound, null, config);
    var gross = chooseGross(amounts, firstTaxes ? firstTaxes.total : null, pages, config);
    var taxes = resolveTaxes(taxFound, gross, config);
    if (gross !== null && taxes && Math.abs(taxes.total) >= Math.abs(gross) && gross !== 0) taxes = null;

    // A credit note, whether titled so or printed with a negative total, is marked as
    // credit with positive amounts, the way e-invoice credit notes are stored.
    var credit = isCreditNote(pages) || (gross !== null && gross < 0);
    if (credit) info.credit = true;
    if (gross !== null) info.gross = fromCents(Math.abs(gross));
    if (taxes && (taxes.total !== 0 || taxes.zero)) {
      info.tax = fromCents(Math.abs(taxes.total));
      if (taxes.lines.length === 1) info.taxRate = taxes.lines[0][0];
      if (taxes.lines.length > 1) {
        info.taxes = taxes.lines.map(function (l) { return [l[0], fromCents(Math.abs(l[1]))]; });
      }
    }
    var iban = chooseIban(pages);
    if (iban) info.iban = iban;
    var currency = chooseCurrency(pages, config);
    if (currency) info.currency = currency;
    log(config, 'recognised ' + JSON.stringify(info));
    return { success: true, info: info };
  }

  function parseFound(json, rawConfig) {
    var config = normaliseConfig(rawConfig);
    var pages;
    try {
      pages = readPages(json);
    } catch (e) {
      log(config, 'unreadable found document: ' + e);
      return { success: false, info: { found: [] }, error: String(e) };
    }
    var found = [];
    pages.forEach(function (page) {
      page.lines.forEach(function (line) {
        var dates = findDates(line, config.preferMDY);
        dates.forEach(function (d) {
          found.push({ type: 'day', value: d.day, box: boxOf(line, d.start, d.end), page: page.index });
        });
        var ibans = findIbans(line);
        ibans.forEach(function (i) {
          found.push({ type: 'iban', value: i.iban, box: boxOf(line, i.start, i.end), page: page.index });
        });
        findAmounts(line).forEach(function (a) {
          var inside = dates.concat(ibans).some(function (x) { return a.start < x.end && x.start < a.end; });
          if (!inside) found.push({ type: 'amount', value: fromCents(a.cents), box: boxOf(line, a.start, a.end), page: page.index });
        });
      });
    });
    identifiersOf(pages).forEach(function (id) {
      found.push({ type: 'identifier', value: id.value, box: id.box, page: id.page });
    });
    return { success: found.length > 0, info: { found: found } };
  }

  return { parseFeatures: parseFeatures, parseFound: parseFound };
})();

function swiftParseFeatures(json, config) {
  return FeatureRecognition.parseFeatures(json, config);
}

function swiftParseFound(json, config) {
  return FeatureRecognition.parseFound(json, config);
}
