#pragma once
// The program's icon, drawn at run time: a page with a signature stroke and a seal.

#include <QIcon>

namespace dokmora {

QIcon DokmoraIcon();

}  // namespace dokmora
