// Reading a PDF back as text, for the tests of receipts, reports and slips: pdftotext gives the
// words in reading order, and the contextual letter forms of the Arabic script are folded back
// to letters so that a test can look for a name as it was typed. Qt's PDF writer maps back to
// letters only the glyphs the font's character map names: a few contextual forms reached by the
// font's substitutions (the initial peh, medial yeh in some words, the theh of "المثنی") come out
// as blanks or not at all. The page itself is right (see the screens); assertions use texts whose
// letters survive extraction, or the form such a text takes when extracted.
#pragma once

#include <QRectF>
#include <QString>

namespace QuillonTest {

// The text of a PDF as pdftotext gives it: contextual glyph forms back to letters (NFKC) and
// bidi marks dropped; empty when pdftotext fails. crop, when given, is the part of the page to
// read, in points from the top left.
QString PdfText(const QString& path, const QRectF& crop = {});

// poppler-utils reads the PDFs back; a Windows run without them checks all but the texts.
bool HavePdfText();

} // namespace QuillonTest
