// Saves what a window shows as a PNG under the build's screenshots folder, for people to look at.
#pragma once

#include <filesystem>
#include <string>

#include <QImage>
#include <QPixmap>
#include <QWidget>

inline std::filesystem::path ScreenshotFolder() {
  const std::filesystem::path folder = std::filesystem::path(QNTR_DATA_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

inline bool SaveScreenshot(QWidget& window, const std::string& name) {
  return window.grab().save(QString::fromStdString((ScreenshotFolder() / (name + ".png")).string()));
}

inline bool SaveScreenshot(const QImage& image, const std::string& name) {
  return image.save(QString::fromStdString((ScreenshotFolder() / (name + ".png")).string()));
}
