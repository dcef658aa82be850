/*
 * Outer blanks go before capitals are set; inner blanks stay.
 */
#include "localentry/localentryName.h"

#include "codec/textUtil.h"

std::string localentryTidyName(const std::string& name) { return capitaliseName(withoutOuterBlanks(name)); }
