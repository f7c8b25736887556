#pragma once
// The organisations of the scheme, as the filters of the lists offer them.
namespace Quillon {

class ValueComboBox;

// Fetches the organisations into a table made for this one call and adds one item per
// organisation (caption "sazmanName", value "sazmanId", in answer order) to the box, leaving
// no item selected. The request's failure propagates; the box is then left as it was.
void LoadOrganisations(ValueComboBox* combo);

} // namespace Quillon
