/*
 * Turns a group name into its number through the expression's mapping, then reads that group from
 * the Qt match.
 */
#include "foundation/vx_regex_match.h"

#include "foundation/vx_regex.h"

namespace qd {

VXRegexMatch::VXRegexMatch(std::shared_ptr<const VXRegex> regex, QString text, QRegularExpressionMatch match)
    : regex_(std::move(regex)), text_(std::move(text)), match_(std::move(match)) {}

std::optional<QString> VXRegexMatch::stringForGroupName(const QString& name) const {
  const auto number = regex_->groupNameMappings().constFind(name);
  if (number == regex_->groupNameMappings().constEnd()) return std::nullopt;
  // An unused group starts at -1, while one that matched empty text has a real position.
  if (match_.capturedStart(*number) < 0) return std::nullopt;
  return match_.captured(*number);
}

}  // namespace qd
