# Every library the build uses; scripts/debian-packages.txt installs them.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Qml Sql Svg DBus Concurrent Network PrintSupport Test
             WebEngineCore)
find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
find_package(qpdf 11 CONFIG REQUIRED)
pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp>=22.12)
find_package(ZLIB REQUIRED)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract>=5.3)
pkg_check_modules(LEPT REQUIRED IMPORTED_TARGET lept>=1.82)
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
find_package(OpenMP REQUIRED COMPONENTS CXX)
# Crash reports and the support form post to their services.
find_package(Qt6 6.4 REQUIRED COMPONENTS Network)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip>=1.7)
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0>=3.2)
# Payment QR codes: libqrencode draws them, zxing-cpp reads them back in tests.
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode>=4.1)
find_package(ZXing 1.4 CONFIG REQUIRED)
# The dashboard's page shows in a web view; the VAT hand-off asks the desktop (GIO) for the
# application registered for its file type.
find_package(Qt6 6.4 REQUIRED COMPONENTS WebEngineWidgets)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
