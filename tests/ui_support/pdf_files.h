// Reading the PDF files prints write, through the poppler tools: page count and size, the text,
// and a page rendered as an image for pixel probes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>

#include <QImage>
#include <QString>

// The standard output of a command line.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
    ::pclose(pipe);
  }
  return output;
}

inline int PdfPageCount(const std::filesystem::path& pdf) {
  std::smatch match;
  const std::string info = CommandOutput("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  return std::regex_search(info, match, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(match[1]) : -1;
}

// "width x height" of the first page in points.
inline std::pair<double, double> PdfPageSize(const std::filesystem::path& pdf) {
  std::smatch match;
  const std::string info = CommandOutput("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  if (!std::regex_search(info, match, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)"))) return {0, 0};
  return {std::stod(match[1]), std::stod(match[2])};
}

// The text of every page, in reading order.
inline std::string PdfText(const std::filesystem::path& pdf) {
  return CommandOutput("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
}

// The first page rendered at `dots_per_inch`; a null image when it cannot be rendered.
inline QImage PdfPageImage(const std::filesystem::path& pdf, int dots_per_inch) {
  const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "_page");
  CommandOutput("pdftoppm -png -singlefile -r " + std::to_string(dots_per_inch) + " '" + pdf.string() + "' '" +
                stem.string() + "' 2>/dev/null");
  return QImage(QString::fromStdString(stem.string() + ".png"));
}
