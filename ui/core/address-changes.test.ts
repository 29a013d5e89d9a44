import { expect, it } from 'vitest';
import { beforeRouter, hearAddressChangesFirst } from '@/core/address-changes';

it('hands an address change to the screens that asked before a router added later', () => {
  hearAddressChangesFirst();
  const heard: string[] = [];
  const router = () => heard.push('router');
  window.addEventListener('popstate', router);
  const pop = () => window.dispatchEvent(new PopStateEvent('popstate'));

  const stop = beforeRouter((event) => {
    heard.push('screen');
    event.stopImmediatePropagation();
  });
  const after = beforeRouter(() => heard.push('later screen'));
  pop();
  expect(heard).toEqual(['screen']);

  stop();
  after();
  pop();
  expect(heard).toEqual(['screen', 'router']);
  window.removeEventListener('popstate', router);
});
