// The People screen: the roster and the editor of the chosen person.
export function PeopleView() {
  return null;
}
