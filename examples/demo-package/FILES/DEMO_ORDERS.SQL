-- The demo orders table. Valid on SQLite and PostgreSQL; safe to run again.
CREATE TABLE IF NOT EXISTS demo_orders (
  order_no VARCHAR(20) NOT NULL PRIMARY KEY,
  customer VARCHAR(60) NOT NULL,
  amount NUMERIC(12, 2) NOT NULL
)
GO
DELETE FROM demo_orders WHERE order_no IN ('D-0001', 'D-0002', 'D-0003')
GO
INSERT INTO demo_orders (order_no, customer, amount) VALUES ('D-0001', 'Northwind Trading', 1250.00)
GO
INSERT INTO demo_orders (order_no, customer, amount) VALUES ('D-0002', 'Harbour Supplies', 89.50)
GO
INSERT INTO demo_orders (order_no, customer, amount) VALUES ('D-0003', 'Lakeside Foods', 430.25)
