#!/usr/bin/env python3
"""Writes the old settings files of the migration tests, XML and binary, with Python's own
property-list writer, so that the readers are checked against another implementation."""
import datetime
import plistlib

settings = {
    "VXDefaultCurrency": "EUR",
    "VXPrefRatesVAT": [19, 7, 5.5, 7.0],
    "SepaDebitorName": "Kanzlei Müller & Söhne",
    "SepaDebitorIBAN": "DE02120300000000202051",
    "SepaDebitorBIC": "BYLADEM1001",
    "JournalViewPerYear": 3,
    "exportPattern": bytes([1, 2, 3, 4]),
    "reasonPattern": b"abcde",
    "topLeftPattern": b"abc",
    "bottomLeftPattern": "not data",
    "bottomRightPattern": bytes(range(100)),
    "referenceCounter": 123456789012,
    "recentImportDate": datetime.datetime(2019, 5, 1, 12, 0, 0),
    "ExportCSV": True,
    "ReportAttach": False,
    "ReportAttachFormatted": True,
    "ReportShowLandscape": "yes",
    "ReportSign": True,
    "ReportTitle": "Quarterly report",
    # Keys that the user defaults own; the package file's copies are ignored.
    "ExportDATEV": True,
    "showTitle": False,
    "unrelated": {"list": [1, -2, 2.5, "x", False], "empty": {}},
}

for name, fmt in (("settings-xml.plist", plistlib.FMT_XML), ("settings-binary.plist", plistlib.FMT_BINARY)):
    with open(name, "wb") as out:
        plistlib.dump(settings, out, fmt=fmt, sort_keys=True)
