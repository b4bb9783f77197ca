// Whether a mouse press on a scrolling element landed on its scroll bar rather than on the element itself.

/**
 * True when the element shows a scroll bar (its outer box is wider or taller than its client area) and
 * the press lies beyond the client area on that side. A press that only drags the scroll bar must not
 * count as a press on the element.
 */
export function pressedOnScrollbar(element: HTMLElement, clientX: number, clientY: number): boolean {
  const box = element.getBoundingClientRect();
  const x = clientX - box.left - element.clientLeft;
  const y = clientY - box.top - element.clientTop;
  const hasVertical = element.offsetWidth > element.clientWidth;
  const hasHorizontal = element.offsetHeight > element.clientHeight;
  return (hasVertical && (x < 0 || x >= element.clientWidth)) || (hasHorizontal && (y < 0 || y >= element.clientHeight));
}
