{
  "Functions": [
    { "ID": "DEMO.ORDERS", "Caption": "演示订单", "Command": "DEMO_ORDER" },
    { "ID": "DEMO.GUIDE", "Caption": "Demo guide", "Command": "DEMOGUIDE.TXT" }
  ]
}
