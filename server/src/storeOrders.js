// The coin packs the store has sold. The store records an order when the
// player pays; the game's purchase report then redeems one paid order of that
// member and product, in the same transaction as the credit. A report that
// comes twice for one purchase finds no second order and credits nothing.
export function createStoreOrders(db) {
  const q = {
    place: db.prepare('INSERT INTO store_orders (member_id, product_id) VALUES (?, ?)'),
    oldestPaid: db.prepare(`SELECT order_id FROM store_orders
                            WHERE member_id = ? AND product_id = ? AND state = 'paid'
                            ORDER BY order_id LIMIT 1`),
    redeem: db.prepare(`UPDATE store_orders SET state = 'credited', credited_at = datetime('now')
                        WHERE order_id = ? AND state = 'paid'`),
  };

  return {
    /** Records a paid order. → its id */
    place: (memberId, productId) => Number(q.place.run(memberId, productId).lastInsertRowid),

    /** Marks the oldest paid order of that member and product credited. → its id, or null when none is open.
     *  Call it inside the transaction of the credit, so that a failed credit leaves the order paid. */
    redeem(memberId, productId) {
      const row = q.oldestPaid.get(memberId, productId);
      if (!row) return null;
      q.redeem.run(row.order_id);
      return row.order_id;
    },
  };
}
