// The model lookup's view of a schematic part: the part's attributes, the model type of its
// component definition and its scope, for FindPartModel.
#pragma once

#include <string>

#include "netlist/model_statement.h"

struct SchematicItem;

class SchematicPartNaming : public ModelNamingPart {
 public:
  explicit SchematicPartNaming(const SchematicItem& part) : part_(part) {}

  std::string AttributeValue(int attributeId) const override;
  // An array gate's model type is that of the gate it repeats.
  int DefinitionModelType() const override;
  int ScopeIndex() const override;
  const MessageComponent* Component() const override;

 private:
  const SchematicItem& part_;
};
