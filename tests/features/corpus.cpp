// Receipts, invoices and credit notes in German, English, French, Spanish and Italian,
// with one and several tax rates, totals on later pages, customer and payee IBANs side by
// side and text as OCR misreads it (O for 0, l for 1, rn for m, C for €).

#include "corpus.h"

namespace qd::test {

namespace {

// Puts a document on the 595 by 842 point page with four tab stops: left-aligned at 56 and 330,
// right-aligned at 460 and 539. Tabs in the markup therefore pick columns. "Nettobetrag", three
// tabs and "1.250,00 €" leaves the two middle cells empty and ends the amount at 539, while two
// tabs before "Menge" put it at 460. The tabs must stay real tab characters, because spaces would
// merge the cells into one text at the left edge. A fifth cell would not be drawn.
constexpr PaperLayout kLetter = PaperLayout::Letter;
// Puts a document on the 227 by 720 point slip with three stops: left-aligned at 12, right-aligned
// at 150 and 215. Item prices follow two tabs and so end at 215. The font is monospaced, which is
// why the supermarket's tax table can line up its columns with spaces inside a single cell. In a
// proportional font those columns would drift apart.
constexpr PaperLayout kReceipt = PaperLayout::Receipt;

// Shared by the documents that need United States reading. With the flag set, "04/05/2024" is
// expected as 20240405 and "03/07/2024" as 20240307, month first. Under the default config the
// Dutch Bikes invoice expects "05/02/2024" to be 20240205, day first. The first slot, where other
// entries list tax rates, is empty here, so the 8.875 % sales tax has to be recognised without
// being listed. Each entry that names this constant gets its own copy.
const LibraryConfig kUnitedStates{{}, QStringLiteral("USD"), true};

}  // namespace

// Builds the table on the first call and hands out the same one afterwards. An entry gives name,
// layout, markup, expected values and, if the defaults don't suit, a config. Many entries hold a
// decoy beside the right value, and an edit must keep both. The direct debit letter prints the
// customer's IBAN in the body and the payee's in the footer, and only the latter is expected. The
// insurance letter has just the customer's, so none is expected. The medical bill expects its
// invoice date, not the birth date or the treatment dates.
const std::vector<CorpusDocument>& featureCorpus() {
  // The expected values follow fixed conventions. IBANs have no spaces and amounts use a point and
  // two decimals, whatever the document prints. With one rate, taxRate is set and taxes stays
  // empty. With several, taxRate is empty and tax is their sum, as in 19.00 + 14.00 = 33.00. A tax
  // that isn't printed can still be expected: the taxi receipt says only that 7 % is included, and
  // 45.50 * 7 / 107 gives 2.98. Gross is the invoice total even after a deduction, so the kitchen
  // invoice expects 1190.00 and not the remaining 690.00. "§ 19 UStG" is no tax rate.
  static const std::vector<CorpusDocument> corpus = {
      {"de-invoice-one-rate", kLetter, R"(
# Schreinerei Holzwerk GmbH
Werkstattweg 4 · 79098 Freiburg

Familie Berger	Rechnungsnummer: RE-2024-0117
Lindenallee 22	Rechnungsdatum: 14.03.2024
79100 Freiburg	Lieferdatum: 10.03.2024
	Kundennummer: 40021

# Rechnung
Beschreibung		Menge	Betrag
Einbauschrank Eiche nach Maß		1 Stk.	950,00 €
Montage (4 Std. à 75,00 €)		4 Std.	300,00 €

Nettobetrag			1.250,00 €
zzgl. 19 % MwSt.			237,50 €
* Gesamtbetrag			1.487,50 €

Zahlbar bis 28.03.2024 ohne Abzug.
_ Schreinerei Holzwerk GmbH · Geschäftsführer: Jan Holz · HRB 7012 Freiburg · USt-IdNr. DE123456789
_ Sparkasse Freiburg · IBAN: DE89 3704 0044 0532 0130 00 · BIC: COBADEFFXXX
)",
       {20240314, "1487.50", "237.50", 19, {}, "DE89370400440532013000", "EUR"}},

      {"de-invoice-two-rates", kLetter, R"(
# Fachverlag Recht & Steuern
Am Buchhof 3 · 80331 München

Kanzlei Albrecht	Datum: 02.05.2024
Theresienstr. 40	Rechnungs-Nr.: 55-2231
80333 München

# Rechnung
Artikel		MwSt	Betrag
Handbuch Steuerrecht 2024 (4 Stk.)		7 %	200,00 €
Online-Datenbank, Jahreslizenz		19 %	100,00 €

Nettobetrag			300,00 €
MwSt. 7 % auf 200,00 €			14,00 €
MwSt. 19 % auf 100,00 €			19,00 €
* Rechnungsbetrag			333,00 €
_ Bankverbindung: Commerzbank München · IBAN DE12 5001 0517 0648 4898 90
)",
       {20240502, "333.00", "33.00", {}, {{19, "19.00"}, {7, "14.00"}}, "DE12500105170648489890", "EUR"}},

      {"de-receipt-supermarket", kReceipt, R"(
# FRISCHMARKT
Filiale 0815 Hauptstr. 3
10115 Berlin
Tel. 030 1234567

Vollmilch 3,5%		1,19 B
Bio Bananen		2,49 B
Spülmittel		1,95 A
Kaffee gemahlen 500g		6,99 B
Batterien AA 4er		4,99 A
Brötchen 6 Stk		2,34 B
Rotwein Merlot		3,50 A
* SUMME EUR		23,45
Bar		50,00
Rückgeld		26,55

Steuer    Netto   MwSt  Brutto
A 19%      8,77   1,67   10,44
B  7%     12,16   0,85   13,01
Gesamt    20,93   2,52   23,45

12.04.24 18:32 Bon-Nr. 4711 Kasse 2
Vielen Dank für Ihren Einkauf!
)",
       {20240412, "23.45", "2.52", {}, {{19, "1.67"}, {7, "0.85"}}, {}, "EUR"}},

      {"en-invoice-uk", kLetter, R"(
# Northwind Design Ltd
12 Harbour Street, Bristol BS1 4QA
VAT Reg. No. GB 123 4567 89

Acme Supplies plc	Invoice No: INV-20417
1 Market Road	Invoice date: 3 April 2024
London EC1A 1BB	Due date: 3 May 2024

# INVOICE
Description		Qty	Amount
Brand identity workshop		1	£600.00
Logo revisions		2	£250.00

Subtotal			£850.00
VAT @ 20%			£170.00
* Total due			£1,020.00

Please pay by bank transfer within 30 days.
_ Northwind Design Ltd · Registered in England No. 08123456
_ Bank: Westbank · Sort code 12-34-56 · IBAN GB82 WEST 1234 5698 7654 32
)",
       {20240403, "1020.00", "170.00", 20, {}, "GB82WEST12345698765432", "GBP"}},

      {"en-invoice-us-sales-tax", kLetter, R"(
# Brightline Consulting LLC
450 Park Avenue, New York, NY 10022

Bill to: Hudson Retail Inc.	Invoice #: 2024-0311
200 Liberty St, New York, NY 10281	Invoice Date: 04/05/2024
	Terms: Net 30
	Due Date: 05/05/2024

Description		Hours	Amount
Strategy sessions		8	$1,000.00
Market analysis report		1	$200.00

Subtotal			$1,200.00
Sales Tax (8.875%)			$106.50
* Total			$1,306.50
)",
       {20240405, "1306.50", "106.50", 8.875, {}, {}, "USD"},
       kUnitedStates},

      {"de-credit-note", kLetter, R"(
# Elektro Sommer e.K.
Bahnhofstraße 8 · 04109 Leipzig

Herrn Thomas Winkler	Gutschrift Nr.: G-2024-015
Gartenweg 3	Gutschriftsdatum: 20.06.2024
04275 Leipzig	zur Rechnung RE-2024-388 vom 02.06.2024

# Gutschrift
Rücknahme Wasserkocher (defekt)			50,00 €
Netto			50,00 €
USt 19 %			9,50 €
* Gutschriftsbetrag			59,50 €

Der Betrag wird Ihrem Konto in den nächsten Tagen gutgeschrieben.
_ Elektro Sommer e.K. · Volksbank Leipzig · IBAN DE75 5121 0800 1245 1261 99
)",
       {20240620, "59.50", "9.50", 19, {}, "DE75512108001245126199", "EUR", true}},

      {"en-credit-note-negative", kLetter, R"(
# Liffey Software Ltd
Grand Canal Dock, Dublin 2, Ireland

Credit Note CN-0042	Date of issue: 11/07/2024
Customer: Corrib Analytics	Original invoice: INV-1187 dated 28/06/2024

# CREDIT NOTE
Description			Amount
Refund: annual licence, 2 seats			-€100.00
Subtotal			-€100.00
VAT 23%			-€23.00
* Total credit			-€123.00

The credit will be refunded to your account within 5 working days.
_ Liffey Software Ltd · AIB Bank · IBAN IE29 AIBK 9311 5212 3456 78 · BIC AIBKIE2D
)",
       {20240711, "123.00", "23.00", 23, {}, "IE29AIBK93115212345678", "EUR", true}},

      {"de-totals-on-page-three", kLetter, R"(
# DataWerk IT-Service GmbH
Hafenstraße 20 · 28217 Bremen

Spedition Nordlicht	Rechnungsnummer: DW-24-0930
Überseetor 5	Rechnungsdatum: 30.09.2024
28217 Bremen	Leistungszeitraum: 01.09.2024 – 30.09.2024

# Rechnung
Leistung			Betrag
Wartung Server, Pauschale			120,00 €
Ticket 4411 Drucker			85,50 €
Einrichtung VPN			240,00 €
Kabel und Kleinteile			19,90 €
Migration Postfächer			310,00 €
Fernwartung 1,5 Std.			75,00 €
Lizenz Virenschutz			44,60 €
Schulung Mitarbeiter			150,00 €
Übertrag			1.045,00 €
_ DataWerk IT-Service GmbH · Postbank · IBAN DE44 5001 0517 5407 3249 31 · Seite 1 von 3
\f
Rechnung DW-24-0930, Seite 2
Übertrag			1.045,00 €
Austausch Switch			60,00 €
Backup-Prüfung			99,00 €
Firewall-Regeln			230,40 €
Toner			15,60 €
Notebook-Einrichtung (2 Stk.)			400,00 €
Telefonanlage			80,00 €
Anfahrt			25,00 €
Dokumentation			90,00 €
Übertrag			2.045,00 €
_ DataWerk IT-Service GmbH · Postbank · IBAN DE44 5001 0517 5407 3249 31 · Seite 2 von 3
\f
Rechnung DW-24-0930, Seite 3
Übertrag			2.045,00 €
Patchkabel			55,00 €
Monitor-Montage			100,00 €

Summe netto			2.200,00 €
Umsatzsteuer 19 %			418,00 €
* Endbetrag			2.618,00 €
Zahlbar innerhalb von 14 Tagen ohne Abzug.
_ DataWerk IT-Service GmbH · Postbank · IBAN DE44 5001 0517 5407 3249 31 · Seite 3 von 3
)",
       {20240930, "2618.00", "418.00", 19, {}, "DE44500105175407324931", "EUR"}},

      {"de-direct-debit-with-payee-iban", kLetter, R"(
# FunkNetz Telekom GmbH
Postfach 1020 · 40210 Düsseldorf

Frau Anna Krüger	Rechnungsnummer: 7700123456
Rosenstraße 14	Rechnungsdatum: 05.08.2024
50667 Köln	Kundennummer: 88123

# Ihre Rechnung für Juli 2024
Grundgebühr Tarif Smart L			25,20 €
Verbindungen außerhalb Paket			4,20 €
Summe netto			29,40 €
Umsatzsteuer 19 %			5,59 €
* Rechnungsbetrag			34,99 €

Den Rechnungsbetrag buchen wir am 15.08.2024 per SEPA-Lastschrift von Ihrem Konto
IBAN DE02 1203 0000 0000 2020 51 ab. Mandatsreferenz: FNT-88123-01
_ FunkNetz Telekom GmbH · Amtsgericht Düsseldorf HRB 55555
_ Bankverbindung: Commerzbank · IBAN DE89 3704 0044 0532 0130 00 · BIC COBADEFFXXX
)",
       {20240805, "34.99", "5.59", 19, {}, "DE89370400440532013000", "EUR"}},

      {"de-direct-debit-customer-iban-only", kLetter, R"(
# Hanse Versicherung AG
Ballindamm 7 · 20095 Hamburg

Herrn Peter Lange	Datum: 02.01.2024
Am Deich 5	Versicherungsnummer: HV-4471-22
21073 Hamburg

# Beitragsrechnung 2024
Hausratversicherung, Zeitraum 01.01.2024 bis 31.12.2024
Jahresbeitrag			180,00 €
Versicherungsteuer 19 %			34,20 €
* Zu zahlender Betrag			214,20 €

Der Betrag wird am 15.01.2024 von Ihrem Konto
DE02 1203 0000 0000 2020 51 per SEPA-Lastschrift eingezogen.
Geburtsdatum des Versicherungsnehmers: 17.09.1975
)",
       {20240102, "214.20", "34.20", 19, {}, {}, "EUR"}},

      {"de-invoice-ocr-noise", kLetter, R"(
# Malerbetrieb Farbenfroh
Kirchgasse 9 . 90402 Nürnberg

Herrn Klaus Vogt	Rechnungs-Nr.: 2024/ 0815
Weiherstr. 12	Rechnungsdaturn: l4.O3.2024
90411 Nürnberg

# Rechnung
Malerarbeiten Wohnzirnmer, 42 m2			840,OO €
Material (Farbe, Abdeckfolie)			16O,OO €
Nettobetrag			1.OOO,OO €
MwSt. l9 %			l9O,OO €
* Gesarntbetrag			1.l9O,OO €
_ Sparkasse Nürnberg IBAN: DE89 37O4 OO44 O532 Ol3O OO
)",
       {20240314, "1190.00", "190.00", 19, {}, "DE89370400440532013000", "EUR"}},

      {"de-receipt-ocr-noise", kReceipt, R"(
# BACKSTUBE KORN
Marktplatz 2, 93047 Regensburg

Roggenbrot 1kg		4,2O
Butterbrezn 3x		2,85
Kaffee to go		2,9O
Apfelstrudel		3,1O
* SUMME		13,O5 C
Gegeben EC-Karte		13,O5 C
inkl. 7 % MwSt.		O,85 C
Datum: l8.O9.2024 O8:15
)",
       {20240918, "13.05", "0.85", 7, {}, {}, "EUR"},
       {{7, 19}, QStringLiteral("USD"), false}},

      {"de-receipt-two-rates-included", kReceipt, R"(
# Buchhandlung Seitenweise
Lange Str. 8, 26122 Oldenburg

Taschenbuch Roman		12,00 B
Postkarte Motiv		1,50 A
* Gesamt EUR		13,50
Bar		20,00
Rückgeld		6,50
inkl. 7 % MwSt		0,79
inkl. 19 % MwSt		0,24
Datum 03.02.2024 Uhrzeit 11:02
)",
       {20240203, "13.50", "1.03", {}, {{19, "0.24"}, {7, "0.79"}}, {}, "EUR"}},

      {"de-receipt-rate-without-amount", kReceipt, R"(
# Taxi Müller
Funktaxi-Zentrale Mainz

Quittung
Fahrt vom Hauptbahnhof zum Flughafen
Datum: 22.11.2024
Fahrpreis		45,50 EUR
* Gesamt		45,50 EUR
Im Betrag sind 7 % MwSt. enthalten.
Wagen Nr. 17
)",
       {20241122, "45.50", "2.98", 7, {}, {}, "EUR"}},

      {"en-receipt-restaurant", kReceipt, R"(
# THE RED LION
42 High Street, Oxford OX1 4AP
VAT No. 987 6543 21

Table 7   Covers 2
Date: 14/02/2024   Time: 19:45
2 x Fish & Chips		£29.00
1 x Sticky Toffee Pudding		£6.50
2 x Pint of Bitter		£11.00
1 x Sparkling Water		£4.50
* TOTAL		£51.00
VAT @ 20% included		£8.50
Card payment		£51.00
Thank you for dining with us!
)",
       {20240214, "51.00", "8.50", 20, {}, {}, "GBP"}},

      {"de-values-below-labels", kLetter, R"(
# Büro Schneider GmbH
Papierweg 1 · 30159 Hannover

Steuerberatung Klein
Marktstr. 4
30161 Hannover

# Rechnung
Rechnungsnr.	Rechnungsdatum	Kundennr.
2024-1177	28.10.2024	K-5502

Leistungszeitraum	Fällig am
01.10.2024 - 15.10.2024	11.11.2024

Büromaterial laut Lieferschein 4471			412,00 €
Druckerpatronen			188,00 €

Netto	MwSt 19 %	Brutto
600,00 €	114,00 €	714,00 €
_ Büro Schneider GmbH · Bankverbindung: Volksbank Hannover · IBAN: DE91 1000 0000 0123 4567 89
)",
       {20241028, "714.00", "114.00", 19, {}, "DE91100000000123456789", "EUR"}},

      {"en-invoice-amount-due-box", kLetter, R"(
# Cedar & Pine Landscaping
88 Orchard Lane, Portland, OR 97205

	INVOICE
	Invoice Number: 1093
	Invoice Date: March 8, 2024
	Payment Due: April 7, 2024
	Amount Due (USD): $2,450.00

Bill To
Greenfield Apartments
1200 NW Everett St, Portland, OR 97209

Item		Quantity	Amount
Spring cleanup, 3 buildings		1	$1,650.00
Mulch delivery and spreading		20	$800.00
		Total:	$2,450.00
		Amount Due (USD):	$2,450.00
)",
       {20240308, "2450.00", {}, {}, {}, {}, "USD"},
       kUnitedStates},

      {"de-letter-date-with-place", kLetter, R"(
# Architekturbüro Weiß
Schillerplatz 3 · 70173 Stuttgart

	Stuttgart, 5. März 2024
Familie Öztürk
Rebenweg 17
70597 Stuttgart

# Honorarrechnung Nr. 24-019
Leistungsphase 1–2, Entwurf Einfamilienhaus
Honorar netto			3.800,00 €
19 % Umsatzsteuer			722,00 €
* Rechnungsbetrag brutto			4.522,00 €

Bitte überweisen Sie den Betrag bis zum 19. März 2024 auf unser Konto
IBAN DE12 5001 0517 0648 4898 90 bei der Landesbank.
)",
       {20240305, "4522.00", "722.00", 19, {}, "DE12500105170648489890", "EUR"}},

      {"fr-facture", kLetter, R"(
# Atelier Lumière SARL
14 rue des Lilas, 69003 Lyon

Client : Boulangerie Dupont	Facture n° F-2024-077
	Date de facture : 12 février 2024
	Date d'échéance : 13 mars 2024

Désignation			Montant
Création site vitrine			450,00 €
Hébergement annuel			50,00 €
Total HT			500,00 €
TVA 20 %			100,00 €
* Total TTC			600,00 €
_ Atelier Lumière SARL · IBAN FR14 2004 1010 0505 0001 3M02 606 · BIC PSSTFRPPLYO
)",
       {20240212, "600.00", "100.00", 20, {}, "FR1420041010050500013M02606", "EUR"}},

      {"es-factura", kLetter, R"(
# Distribuciones Sol S.L.
Calle Mayor 21, 28013 Madrid

Factura nº 2024-0456	Fecha de factura: 3 de marzo de 2024
Cliente: Hotel Prado	Fecha de vencimiento: 2 de abril de 2024

Concepto			Importe
Ropa de cama (20 juegos)			200,00 €
Base imponible			200,00 €
IVA 21%			42,00 €
* Total factura			242,00 €
_ Distribuciones Sol S.L. · IBAN ES91 2100 0418 4502 0005 1332
)",
       {20240303, "242.00", "42.00", 21, {}, "ES9121000418450200051332", "EUR"}},

      {"it-fattura", kLetter, R"(
# Studio Grafico Rossi
Via Roma 10, 20121 Milano

Fattura n. 58/2024	Data fattura: 15 maggio 2024
	Scadenza: 14 giugno 2024

Descrizione			Importo
Progettazione catalogo			300,00 €
Imponibile			300,00 €
IVA 22%			66,00 €
* Totale fattura			366,00 €
_ Studio Grafico Rossi · IBAN IT60 X054 2811 1010 0000 0123 456
)",
       {20240515, "366.00", "66.00", 22, {}, "IT60X0542811101000000123456", "EUR"}},

      {"ch-invoice-francs", kLetter, R"(
# Alpen Elektro AG
Seestrasse 45, 8002 Zürich

Rechnung Nr. 2024-310	Datum: 2024-01-31
Kunde: Berghof Pension	Zahlbar bis: 2024-03-01

Installation Beleuchtung			CHF 1'000.00
Total exkl. MWST			CHF 1'000.00
MWST 8.1 %			CHF 81.00
* Total inkl. MWST			CHF 1'081.00
_ Alpen Elektro AG · Zürcher Kantonalbank · IBAN CH93 0076 2011 6238 5295 7
)",
       {20240131, "1081.00", "81.00", 8.1, {}, "CH9300762011623852957", "CHF"},
       {{2.6, 3.8, 8.1}, QStringLiteral("CHF"), false}},

      {"de-tax-with-base-on-line", kLetter, R"(
# Sanitär Becker GmbH
Industriestr. 12 · 44135 Dortmund

Herrn Dr. Martin Roth	Rechnung 2024-0930
Am Park 8	vom 17.07.2024
44137 Dortmund

Austausch Heizungsumwälzpumpe inkl. Material			2.000,00 €
zzgl. 19 % MwSt. auf 2.000,00 €			380,00 €
* Rechnungsbetrag			2.380,00 €
Zahlungsziel: 14 Tage
_ Sanitär Becker GmbH · Sparkasse Dortmund · IBAN DE44 5001 0517 5407 3249 31
)",
       {20240717, "2380.00", "380.00", 19, {}, "DE44500105175407324931", "EUR"}},

      {"de-discount-and-subtotal", kLetter, R"(
# Möbelhaus Lindner KG
Gewerbepark 5 · 01067 Dresden

Frau Sabine Hoff	Rechnungsdatum: 09.09.2024
Elbweg 2	Bestelldatum: 28.08.2024
01069 Dresden	Lieferdatum: 06.09.2024

Esstisch Eiche massiv			400,00 €
4 Stühle Leder			100,00 €
Zwischensumme			500,00 €
Rabatt 10 %			-50,00 €
Summe netto			450,00 €
MwSt. 19 %			85,50 €
* Gesamtsumme			535,50 €
_ Möbelhaus Lindner KG · Ostsächsische Sparkasse · IBAN DE91 1000 0000 0123 4567 89
)",
       {20240909, "535.50", "85.50", 19, {}, "DE91100000000123456789", "EUR"}},

      {"en-invoice-order-date-first", kLetter, R"(
# Dutch Bikes B.V.
Keizersgracht 100, 1015 CX Amsterdam

Order date: 01/02/2024	Invoice date: 05/02/2024
Delivery date: 03/02/2024	Invoice no.: DB-7781

Cargo bike Bakfiets Classic			€1,020.30
Subtotal			€1,020.30
VAT 21%			€214.26
* Total			€1,234.56
_ Dutch Bikes B.V. · IBAN NL91 ABNA 0417 1643 00 · VAT NL123456789B01
)",
       {20240205, "1234.56", "214.26", 21, {}, "NL91ABNA0417164300", "EUR"}},

      {"de-medical-birth-date", kLetter, R"(
# Praxis Dr. med. Eva Hartmann
Fachärztin für Allgemeinmedizin · Lindenstr. 3 · 60325 Frankfurt

Herrn Michael Braun	Rechnungsdatum: 07.02.2024
Goethestr. 19	Rechnungsnummer: 2024-0211
60313 Frankfurt

Patient: Michael Braun, geb. 12.05.1980
Behandlungszeitraum: 15.01.2024 bis 22.01.2024

# Privatliquidation
15.01.2024 Beratung, Untersuchung (GOÄ 1, 5)			21,45 €
15.01.2024 Blutentnahme (GOÄ 250)			8,39 €
22.01.2024 Besprechung Befunde (GOÄ 3)			20,11 €
22.01.2024 Ultraschall Abdomen (GOÄ 410)			36,48 €
* Rechnungsbetrag			86,43 €
Ärztliche Leistungen sind nach § 4 Nr. 14 UStG von der Umsatzsteuer befreit.
Bitte überweisen Sie den Betrag innerhalb von 30 Tagen.
_ Deutsche Apotheker- und Ärztebank · IBAN DE02 1203 0000 0000 2020 51
)",
       {20240207, "86.43", {}, {}, {}, "DE02120300000000202051", "EUR"}},

      {"de-receipt-fuel", kReceipt, R"(
# TANKSTELLE NORD
Autobahn A7, Rastplatz Ost
24539 Neumünster

Säule 04  Super E10
45,32 l x 1,789 EUR/l		81,08 A
* Gesamt EUR		81,08
Kartenzahlung		81,08
MwSt A 19%		12,95
Netto A		68,13
Datum 28.02.2024 Zeit 07:12
Beleg-Nr. 0815-2024
)",
       {20240228, "81.08", "12.95", 19, {}, {}, "EUR"}},

      {"de-hotel-two-rates-table", kLetter, R"(
# Hotel Am Dom
Domplatz 1 · 50667 Köln

Herr Jonas Weber	Rechnung Nr. 88412
Bergstr. 3	Datum: 16.05.2024
80331 München	Anreise: 14.05.2024  Abreise: 16.05.2024

2 Übernachtungen Einzelzimmer à 89,00 €		7 %	178,00 €
2 Frühstück à 15,00 €		19 %	30,00 €
* Gesamtbetrag			208,00 €

MwSt-Satz	Netto	MwSt	Brutto
7 %	166,36 €	11,64 €	178,00 €
19 %	25,21 €	4,79 €	30,00 €
_ Hotel Am Dom GmbH · Kreissparkasse Köln · IBAN DE75 5121 0800 1245 1261 99
)",
       {20240516, "208.00", "16.43", {}, {{19, "4.79"}, {7, "11.64"}}, "DE75512108001245126199", "EUR"}},

      {"en-totals-on-page-two", kLetter, R"(
# Harbour Marine Services Ltd
Quay 3, Southampton SO14 2AQ

Solent Yacht Club	Invoice No: HMS-3301
Shore Road	Invoice date: 30 June 2024
Hamble SO31 4JD	Period: 1 June 2024 – 30 June 2024

Service			Amount
Hull cleaning, berth A1			£250.00
Hull cleaning, berth A2			£250.00
Hull cleaning, berth A3			£250.00
Hull cleaning, berth A4			£250.00
Engine check, launch 1			£250.00
Engine check, launch 2			£250.00
Rigging inspection, dinghies			£250.00
Safety equipment audit			£250.00
Carried forward			£2,000.00
_ Harbour Marine Services Ltd · IBAN GB82 WEST 1234 5698 7654 32 · Page 1 of 2
\f
Invoice HMS-3301, page 2
Brought forward			£2,000.00
Winter storage preparation			£300.00
Antifouling touch-up			£200.00

Subtotal			£2,500.00
VAT 20%			£500.00
* Total amount due			£3,000.00
_ Harbour Marine Services Ltd · IBAN GB82 WEST 1234 5698 7654 32 · Page 2 of 2
)",
       {20240630, "3000.00", "500.00", 20, {}, "GB82WEST12345698765432", "GBP"}},

      {"de-number-and-date-in-title", kLetter, R"(
# Druckerei Gutenberg
Mainzer Str. 50 · 55116 Mainz

An die
Kanzlei Fischer & Partner
Rheinallee 7
55118 Mainz

# Rechnung Nr. 2024-0042 vom 11.01.2024
Lieferung vom 08.01.2024 gemäß Auftrag vom 02.01.2024
5.000 Visitenkarten, 4/4-farbig			245,00 €
500 Briefbögen			120,00 €
Netto			365,00 €
19 % USt.			69,35 €
* Endbetrag			434,35 €
_ Druckerei Gutenberg · Mainzer Volksbank · IBAN DE89 3704 0044 0532 0130 00
)",
       {20240111, "434.35", "69.35", 19, {}, "DE89370400440532013000", "EUR"}},

      {"en-receipt-ocr-noise", kReceipt, R"(
# C0FFEE C0RNER
5 Station Rd, Leeds LS1 4DY
VAT Reg GB 284 1234 56

Flat White		£3.2O
Croissant		£2.6O
Oat Latte		£3.5O
* T0TAL		£9.3O
VAT 2O%		£l.55
CARD		£9.3O
2l/O3/2024  O8:47  Till 2
)",
       {20240321, "9.30", "1.55", 20, {}, {}, "GBP"}},

      {"de-down-payment-deducted", kLetter, R"(
# Küchenstudio Kern GmbH
Ringstraße 40 · 67059 Ludwigshafen

Herrn Felix Adler	Rechnungsdatum: 21.10.2024
Weinstr. 9	Rechnungsnummer: S-2024-118
67061 Ludwigshafen

# Schlussrechnung
Einbauküche Modell Lina, Lieferung und Montage			1.000,00 €
Nettobetrag			1.000,00 €
MwSt. 19 %			190,00 €
* Gesamtbetrag			1.190,00 €
abzüglich Anzahlung vom 01.08.2024			-500,00 €
* Noch zu zahlen			690,00 €
_ Küchenstudio Kern GmbH · Sparkasse Vorderpfalz · IBAN DE12 5001 0517 0648 4898 90
)",
       {20241021, "1190.00", "190.00", 19, {}, "DE12500105170648489890", "EUR"}},

      {"en-receipt-us-month-first", kReceipt, R"(
# CORNER MART
1200 Main St, Austin TX 78701

Date: 03/07/2024 2:41 PM
Milk 1 gal		$4.29
Bread		$3.49
Eggs dozen		$5.99
Paper towels		$8.26
SUBTOTAL		$22.03
TAX 7%		$1.54
* TOTAL		$23.57
VISA ****1234		$23.57
)",
       {20240307, "23.57", "1.54", 7, {}, {}, "USD"},
       kUnitedStates},

      {"de-small-business-no-tax", kLetter, R"(
# Gartenpflege Sommer
Kleinunternehmer · Wiesenweg 2 · 34117 Kassel

Rechnung
Datum: 30.04.2024
Rasenmähen April (4 x 25,00 €)			100,00 €
* Summe			100,00 €
Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.
IBAN: DE91 1000 0000 0123 4567 89
)",
       {20240430, "100.00", {}, {}, {}, "DE91100000000123456789", "EUR"}},
      {"de-marketplace-combined-date-label", kLetter, R"(
# Versandhaus Mega GmbH
Rechnung
Bestellnummer 302-1234567-7654321
Rechnungsdatum/Lieferdatum: 12.06.2024
Rechnungsnummer: DE4ABCD1234

Beschreibung	USt. %	Stückpreis	Zwischensumme
USB-C Kabel	19%	9,99 €	9,99 €
Kinderbuch	7%	11,99 €	11,99 €
Versandkosten			0,00 €
* Rechnungsbetrag			21,98 €

USt. %	Zwischensumme (ohne USt.)	USt.
19%	8,39 €	1,60 €
7%	11,21 €	0,78 €
)",
       {20240612, "21.98", "2.38", {}, {{19, "1.60"}, {7, "0.78"}}, {}, "EUR"}},

      {"en-invoice-gst-balance-due", kLetter, R"(
# Koala Web Studio Pty Ltd
ABN 12 345 678 901

# TAX INVOICE
Invoice Number: KWS-1042	Issue Date: 15/08/2024
Bill to: Wattle Cafe	Due Date: 29/08/2024

Website maintenance (August)			$500.00
Hosting			$100.00
Subtotal			$600.00
GST 10%			$60.00
* Total AUD			$660.00
Amount Paid			$0.00
Balance Due			$660.00
)",
       {20240815, "660.00", "60.00", 10, {}, {}, "AUD"},
       {{10}, QStringLiteral("AUD"), false}},

      {"de-restaurant-tax-on-one-line", kReceipt, R"(
# Trattoria Bella
Bewirtungsbeleg
Tisch 12  Bed. Maria

2 Pizza Margherita		19,80
1 Tiramisu		6,50
2 Wasser 0,75l		9,00
* Summe EUR		35,30
MwSt 19% Netto 29,66 MwSt 5,64
Datum: 07.03.2024 20:14
Trinkgeld: ______
)",
       {20240307, "35.30", "5.64", 19, {}, {}, "EUR"}},

      {"en-invoice-total-vat-lines", kLetter, R"(
# Pennine Tools Ltd
Unit 4, Mill Lane, Halifax HX1 2AB

Invoice Date	30 Sep 2024
Invoice Number	PT-88120
Payment terms	30 days

Angle grinders (10)			GBP 1,000.00
Net Amount			GBP 1,000.00
Total VAT (20%)			GBP 200.00
* Total (inc VAT)			GBP 1,200.00
_ Pennine Tools Ltd · IBAN GB82 WEST 1234 5698 7654 32
)",
       {20240930, "1200.00", "200.00", 20, {}, "GB82WEST12345698765432", "GBP"}},

      {"de-scan-noise-g-read-as-q", kLetter, R"(
# Dachdeckerei Ziegler
Rechnunqsdatum: O5.O6.2O24

Dachrinne erneuert			1 OOO,OO EUR
Nettobetraq			1 OOO,OO EUR
MwSt 19%			19O,OO EUR
* Gesamtbetraq			1 19O,OO EUR
IBAN DE89 3704 0044 0532 0130 00
)",
       {20240605, "1190.00", "190.00", 19, {}, "DE89370400440532013000", "EUR"}},
  };
  // The vector is const and lives until the program ends, so callers may keep references to
  // entries and the name and markup pointers, which point at string literals. The raw strings
  // start with a line break, which corpusPdf drops, and their "\f" stays two characters, a
  // backslash and an f, which corpusPdf takes as a page break.
  return corpus;
}

// This is the signature GoogleTest looks for when it prints a parameter or a failed value. It is
// found through the argument's namespace, so it has to stay in qd::test beside CorpusDocument.
// Without it, the output would fall back to a dump of the object's memory. The name must not be
// null, since it is streamed as a C string.
void PrintTo(const CorpusDocument& document, std::ostream* out) { *out << document.name; }

}  // namespace qd::test
