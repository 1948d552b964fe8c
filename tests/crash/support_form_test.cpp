/*
 * Drives the support form through the delegate, from opening it by link, after a crash or
 * directly, to sending its message to a loopback server. The delegate's supportContext decides
 * what a new form starts with, and the form takes it up when it is shown, so tests set it
 * beforehand. The feedback host is read from the user defaults, which the fixture points at the
 * server's port. Outcomes arrive as the form's sent and failed signals.
 */
#include <gtest/gtest.h>

#include "crash_support.h"
#include "loopback_http_server.h"

#include "app/crash/crash_record.h"
#include "app/crash/support_form.h"
#include "foundation/json.h"
#include "library/property_list.h"
#include "platform/kit/user_defaults.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>

namespace qd {
namespace {

class SupportFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = std::make_unique<LumoManager>(folder_.path());
    delegate_ = std::make_unique<testing::TestAppDelegate>(*manager_);
    // The server gets a new port for each test, so the host has to be stored again each time.
    UserDefaults::standard().setValue(QStringLiteral("SupportFeedbackHost"),
                                      QStringLiteral("http://127.0.0.1:%1").arg(server_.port()));
    // A known value that a test can look for in the attached preferences.
    UserDefaults::standard().setValue(QStringLiteral("ViewMode"), 1);
    manager_->userID();  // stored on first use: before the preferences are attached
  }
  void TearDown() override {
    // The delegate was built on a reference to the manager, so it has to go first.
    delegate_.reset();
    CrashRecord::markCleanExit();
  }

  static QStringList attachmentNames(const SupportForm& form) {
    QStringList names;
    for (const SupportAttachment& attachment : form.attachments()) names.append(attachment.fileName);
    return names;
  }

  QTemporaryDir folder_;
  testing::LoopbackHttpServer server_;
  std::unique_ptr<LumoManager> manager_;
  std::unique_ptr<testing::TestAppDelegate> delegate_;
};

// The thread in the link makes this an answer to an earlier request: the body is filled in, and
// the log and preferences are attached without a click.
TEST_F(SupportFormTest, SupportLinkWithThreadContinuesItWithLogsAndPreferences) {
  delegate_->handleSupportURL(QUrl(QStringLiteral("quilldesk://support?threadId=x")));
  SupportForm* form = delegate_->supportForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->threadId(), QStringLiteral("x"));
  EXPECT_EQ(form->body(), QStringLiteral("Attached you will find the requested information."));
  EXPECT_EQ(form->subjectTypes(), QStringList{QStringLiteral("Support Request")});
  EXPECT_EQ(form->formIdentifier(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(form->supportedLanguages(), (QStringList{QStringLiteral("en"), QStringLiteral("de")}));
  const QStringList names = attachmentNames(*form);
  EXPECT_TRUE(names.contains(QStringLiteral("current.log")));
  ASSERT_TRUE(names.contains(QStringLiteral("Preferences.plist")));
  // The assertion above guarantees that indexOf finds the name; otherwise it would give -1 and
  // index far outside the list.
  const SupportAttachment& prefs = form->attachments()[static_cast<size_t>(names.indexOf(QStringLiteral("Preferences.plist")))];
  const std::optional<Value> read = readPropertyList(prefs.data);
  ASSERT_TRUE(read.has_value());
  // Both sides go through the same JSON writer and become std::string, so a mismatch prints as
  // readable text. This compares the whole set of stored values, not just the one set in SetUp.
  EXPECT_EQ(stableJSONString(*read).toStdString(), stableJSONString(Value(UserDefaults::standard().storedValues())).toStdString());
  EXPECT_EQ((*read)["ViewMode"].toInt(), 1);
  EXPECT_TRUE(delegate_->supportContext.empty()) << "the context serves one form";
  EXPECT_FALSE(form->metadata().contains(QStringLiteral("XX Running Apps")));
  EXPECT_TRUE(form->metadata().contains(QStringLiteral("App User UID")));
}

// Without a thread nothing is filled in or attached; attachments come from the form's menu
// instead, which the last two lines try out.
TEST_F(SupportFormTest, SupportLinkWithoutThreadOpensThePlainForm) {
  delegate_->handleSupportURL(QUrl(QStringLiteral("quilldesk://support")));
  SupportForm* form = delegate_->supportForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->threadId().isEmpty());
  EXPECT_TRUE(form->body().isEmpty());
  EXPECT_TRUE(form->attachments().empty());
  ASSERT_NE(form->menu(), nullptr);
  ASSERT_EQ(form->menu()->actions().size(), 2);
  EXPECT_EQ(form->menu()->actions()[0]->text(), QStringLiteral("Attach Preferences"));
  EXPECT_EQ(form->menu()->actions()[1]->text(), QStringLiteral("Attach Log Files"));
  form->menu()->actions()[0]->trigger();
  EXPECT_EQ(attachmentNames(*form), QStringList{QStringLiteral("Preferences.plist")});
}

// The scheme is the same as in a support link, but the host part is import, so no form may be
// created.
TEST_F(SupportFormTest, OtherLinksOpenNothing) {
  delegate_->handleSupportURL(QUrl(QStringLiteral("quilldesk://import?content=x")));
  EXPECT_EQ(delegate_->supportForm(), nullptr);
}

TEST_F(SupportFormTest, AfterACrashTheFormAsksWhatHappened) {
  SupportForm* form = delegate_->doShowSupportFormAfterCrash(nullptr);
  EXPECT_EQ(form->subjectTypes(), QStringList{QStringLiteral("Problem")});
  EXPECT_EQ(form->body(), QStringLiteral("I did the following before the error occurred:\n\n"));
  EXPECT_TRUE(attachmentNames(*form).contains(QStringLiteral("current.log")));
}

TEST_F(SupportFormTest, SendingPostsTheMessageWithItsAttachments) {
  // Set before the form is shown, because the attachments are chosen from the context at that
  // moment.
  delegate_->supportContext = {{QStringLiteral("attachPrefs"), true}};
  SupportForm* form = delegate_->showSupportForm(nullptr);
  form->setBody(QStringLiteral("The export stops at 50 %"));
  form->setEmail(QStringLiteral("user@example.org"));
  // The spy is created before send, so that a signal emitted early is counted too.
  QSignalSpy sent(form, &SupportForm::sent);
  form->send();
  ASSERT_TRUE(server_.waitForRequests(1));
  // The signal may already have come while waitForRequests ran the event loop. QSignalSpy::wait
  // only notices a new emission, so the count is checked first.
  ASSERT_TRUE(sent.count() == 1 || sent.wait(5000));
  const testing::HttpRequest& request = server_.requests()[0];
  EXPECT_EQ(request.path, "/v1/forms/abcdefghijklmnopqrstuvwxyz/messages");
  EXPECT_TRUE(request.header("content-type").startsWith("multipart/form-data"));
  EXPECT_TRUE(request.body.contains("The export stops at 50 %"));
  EXPECT_TRUE(request.body.contains("user@example.org"));
  EXPECT_TRUE(request.body.contains("filename=\"Preferences.plist\""));
  EXPECT_TRUE(request.body.contains("Support Request"));
}

TEST_F(SupportFormTest, AFailedRequestSaysWhyAndKeepsTheText) {
  // The server still accepts and stores the request but answers it with 500, so the failure comes
  // from the reply and not from the connection.
  server_.setStatus(500);
  SupportForm* form = delegate_->showSupportForm(nullptr);
  form->setBody(QStringLiteral("Please keep this"));
  QSignalSpy failed(form, &SupportForm::failed);
  form->send();
  ASSERT_TRUE(failed.count() == 1 || failed.wait(5000));
  EXPECT_TRUE(form->statusText().contains(QStringLiteral("500")));
  EXPECT_EQ(form->body(), QStringLiteral("Please keep this"));
  EXPECT_TRUE(form->isVisible());
}

TEST_F(SupportFormTest, AHostThatIsNeitherHttpsNorLoopbackIsRefused) {
  // Replaces the loopback address from SetUp. Both use plain http, so only the host differs
  // between the accepted case and this refused one.
  UserDefaults::standard().setValue(QStringLiteral("SupportFeedbackHost"), QStringLiteral("http://feedback.example.org"));
  SupportForm* form = delegate_->showSupportForm(nullptr);
  form->setBody(QStringLiteral("text"));
  QSignalSpy failed(form, &SupportForm::failed);
  form->send();
  // No event loop runs between send and this check, so the refusal has to be signalled within send
  // itself.
  EXPECT_EQ(failed.count(), 1);
  EXPECT_TRUE(server_.requests().empty());
}

// Saves a picture of a filled-in form as a test artifact. It checks that the image can be written,
// not how it looks.
TEST_F(SupportFormTest, Screenshot) {
  delegate_->supportContext = {{QStringLiteral("attachLogs"), true}, {QStringLiteral("attachPrefs"), true}};
  SupportForm* form = delegate_->showSupportForm(nullptr);
  form->setBody(QStringLiteral("The report of March shows no totals."));
  form->setEmail(QStringLiteral("user@example.org"));
  form->resize(560, 460);
  // Lets pending layout and paint events run, so the picture shows the form at its new size.
  QApplication::processEvents();
  // QPixmap::save does not create folders, while mkpath also succeeds when the folder already
  // exists.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(QUILLDESK_ARTIFACTS)));
  EXPECT_TRUE(form->grab().save(QStringLiteral(QUILLDESK_ARTIFACTS "/support-form.png")));
}

}  // namespace
}  // namespace qd
