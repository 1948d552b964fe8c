#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "app/crash/crash_record.h"
#include "app/crash/lumo_application.h"
#include "foundation/app_info.h"

// The crash tests run this program again as the child that crashes:
//   --crash-child FOLDER  installs the run record there and dies of a segmentation fault;
//   --hang-child FOLDER   installs it and waits to be killed.
int main(int argc, char** argv) {
  if (argc == 3 && (std::strcmp(argv[1], "--crash-child") == 0 || std::strcmp(argv[1], "--hang-child") == 0)) {
    if (!qd::CrashRecord::install(QString::fromLocal8Bit(argv[2]), QStringLiteral("test@1+1"))) return 3;
    if (std::strcmp(argv[1], "--hang-child") == 0) {
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 4;
  }
  qd::LumoApplication app(argc, argv);
  qd::registerApplicationInfo(QStringLiteral("Quilldesk"), QStringLiteral("1.0"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
