// What the message function needs to know of the windows, components and netlist lines that a
// message names. The window framework implements MessageWindow for its frames and views, the
// circuit items implement MessageComponent, and the netlist builder implements MessageTextLine;
// until then tests use small fakes.
#pragma once

#include <optional>
#include <string>

// A window that owns a message (the box's parent, the batch log's circuit).
class MessageWindow {
 public:
  virtual ~MessageWindow() = default;
  // The document window kind: 1 schematic, 2 text circuit, 3 model library, 5 analysis plot...
  virtual int WindowKind() const = 0;
  // The title of the frame that holds the window (a frame's own title); empty without a frame.
  virtual std::string FrameTitle() const = 0;
};

// A placed component that a message is about.
class MessageComponent {
 public:
  virtual ~MessageComponent() = default;
  // The value of its PART attribute; none when the component has no such attribute.
  virtual std::optional<std::string> PartName() const = 0;
  // The subcircuit scope the component was expanded in (-1 when none).
  virtual int ScopeIndex() const = 0;
};

// A text line of the netlist being built that a message is about.
class MessageTextLine {
 public:
  virtual ~MessageTextLine() = default;
  virtual std::string Text() const = 0;
  // The subcircuit scope the line belongs to (-1 when none).
  virtual int ScopeIndex() const = 0;
};
