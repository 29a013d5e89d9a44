// Finding products for the order form's picker, straight from the service. The product screens
// come later; until then this is all the order domain needs of products.
import { apiClient } from '@/core/api-client';
import { productChoiceFromWire, type ProductWire } from '@/features/orders/mappers';
import type { ProductChoice } from '@/features/orders/types';

/** How many matches the picker shows; typing narrows them. */
const LOOKUP_SIZE = 50;

export const productLookup = {
  /** Products whose name or SKU contains the text, by name. */
  async search(text: string): Promise<ProductChoice[]> {
    const query = new URLSearchParams();
    const search = text.trim();
    if (search) query.set('search', search);
    query.set('page_size', String(LOOKUP_SIZE));
    const answer = await apiClient.get<{ items: ProductWire[] }>(`/api/v1/products?${query}`);
    return answer.items.map(productChoiceFromWire);
  },
};
