// One match of a VXRegex in a text, read by group name. Keeps its expression and the
// searched text alive; immutable, so any thread may read it.

#ifndef QUILLDESK_FOUNDATION_VX_REGEX_MATCH_H_
#define QUILLDESK_FOUNDATION_VX_REGEX_MATCH_H_

#include <QRegularExpressionMatch>
#include <QString>

#include <memory>
#include <optional>

namespace qd {

class VXRegex;

class VXRegexMatch {
 public:
  VXRegexMatch(std::shared_ptr<const VXRegex> regex, QString text, QRegularExpressionMatch match);

  // The text of the named group in this match; none when the expression defines no such
  // name or the group took no part in the match (a group that matched nothing gives "").
  std::optional<QString> stringForGroupName(const QString& name) const;
  std::optional<QString> operator[](const QString& name) const { return stringForGroupName(name); }

  // The whole matched part of the text.
  QString stringValue() const { return match_.captured(0); }
  const QString& text() const { return text_; }
  const QRegularExpressionMatch& match() const { return match_; }
  const VXRegex& regex() const { return *regex_; }

 private:
  std::shared_ptr<const VXRegex> regex_;
  QString text_;
  QRegularExpressionMatch match_;
};

}  // namespace qd

#endif  // QUILLDESK_FOUNDATION_VX_REGEX_MATCH_H_
