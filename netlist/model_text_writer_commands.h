// The commands that copy model statements into a circuit's own text: one model by name, the
// model a part names, and "Add Model Statements", which copies every model the circuit's parts
// use from wherever the build found it (a library, an include file) into the circuit, so that the
// circuit no longer needs those files.
#pragma once

#include <string_view>

class Circuit;
struct SchematicItem;

// Adds the statement of the model of this type and name (cut at its first blank) to the
// circuit's text, before the text's .END line (a schematic: at the end of its text area), with a
// "*** file" line naming the file it came from and a "*** comment" line when it has a comment;
// an empty line is added first when the text does not end in one. The model statement table then
// holds the model as a statement of the circuit's own text; its lines are broken before `width`
// (the WIDTH option). 0, or 15055 after a reported error.
int WriteCircuitModelsText(Circuit& circuit, std::string_view name, int type, int width);

// Copies the model that the part's attribute (MODEL, TIMING MODEL or I/O MODEL) names into the
// circuit's text unless the circuit's own text defines it already, its lines broken before
// `width`. 0, or 15055 after a reported error.
int AddPartModelToText(Circuit& circuit, const SchematicItem& part, int attributeId, int type, int width);

// "Add Model Statements": flattens the circuit, finding every part's model through the
// libraries, and copies the models of the circuit's own parts (not those inside subcircuits)
// into its text. Nothing while an analysis runs. 0, or the failure of the flattening (reported).
int CollectCircuitModels(Circuit& circuit);
