// Dokmora, the verifier of signed PDF and TIFF documents.

#include <QApplication>

#include "verifier/dokmora_app.h"
#include "verify/drawing/drawn_page_comparison.h"

int main(int argc, char** argv) {
  // The content-signing check compares a document's pages as drawn, one after another.
  KeepPageImagesInTheHeap();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Dokmora");
  QApplication::setOrganizationName("ondrevik");
  dokmora::CDokmoraApp dokmora(QApplication::arguments());
  dokmora.InitInstance();
  return 0;
}
